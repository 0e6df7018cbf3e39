/*
 * Reduces the proposed name to a usable one at construction, then creates a new file of that name
 * in the given folder and writes the held bytes. Done gets its path, or nothing on failure.
 */
#include "Platform/DirectSaveReceiver.h"

#include "Platform/DropFolder.h"

#include <QDir>
#include <QFile>

DirectSaveReceiver::DirectSaveReceiver(QByteArray bytes, QString proposedName)
    : bytes_(std::move(bytes)), name_(DropFolder::safeFileName(proposedName, QStringLiteral("image")))
{
}

void DirectSaveReceiver::receive(const QString &folder, const Done &done)
{
    const QString path = QDir(folder).filePath(name_);
    QFile file(path);
    // The folder is new and private: the name cannot exist yet.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes_) != bytes_.size() ||
        !file.flush()) {
        done(std::nullopt);
        return;
    }
    // Closed before done runs, so the callback finds the file complete.
    file.close();
    done(path);
}
