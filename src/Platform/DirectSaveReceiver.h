#pragma once

#include "Platform/PromiseReceiver.h"

#include <QByteArray>
#include <QString>

// A drag source that hands the file's bytes with the drop (Chromium's direct save on X11):
// the bytes are copied during the drop and written into the promise's folder on a worker.
class DirectSaveReceiver final : public PromiseReceiver {
public:
    DirectSaveReceiver(QByteArray bytes, QString proposedName);
    void receive(const QString &folder, const Done &done) override;

private:
    QByteArray bytes_;
    QString name_;
};
