#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

class QWidget;

// Writes where the window, the sheet and the tool bar are, in screen points with y down from the
// first screen's top, to the file HOLLYQUILL_POSITIONS names: at start and after every move or
// resize of the window. Silent on any failure; never changes what the application does.
class LayoutProbe final : public QObject {
    Q_OBJECT
public:
    // The nine values for a window frame and the first screen's frame.
    static QJsonObject positions(const QRectF &window, const QRectF &firstScreen);

    // Writes positions() to path at once (atomically); false on any failure.
    static bool write(const QString &path, const QRectF &window, const QRectF &firstScreen);

    // Follows window when path is not empty; does nothing otherwise.
    LayoutProbe(const QString &path, QWidget *window, QObject *parent = nullptr);

    // The path from the environment, empty when unset.
    static QString pathFromEnvironment();

    // Writes the window's current layout (when there is a path, a window and a screen).
    void writeNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_path;
    QPointer<QWidget> m_window;
};
