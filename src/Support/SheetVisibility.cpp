/*
 * Decides whether animation may run: the watched window must be on screen and the power profile
 * not in low-power mode. Window events, application state changes and power changes all lead to
 * update(), which recomputes the answer and signals only when it differs from the last one.
 */
#include "Support/SheetVisibility.h"

#include "Platform/PowerProfile.h"

#include <QGuiApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>

bool SheetVisibility::motionAllowed(const QList<Window> &windows, bool lowPower)
{
    // A visible sheet that is minimised, or not exposed, does not count; an empty list gives
    // false.
    const bool inSight = std::any_of(windows.begin(), windows.end(), [](const Window &w) {
        return w.isSheet && w.visible && !w.minimized && w.exposed;
    });
    return inSight && !lowPower;
}

SheetVisibility::SheetVisibility(PowerProfile &power, QObject *parent) : QObject(parent), power(power)
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // A filter on the application sees events for its objects, so windows need no filter of
        // their own.
        app->installEventFilter(this);
        if (auto *gui = qobject_cast<QGuiApplication *>(app))
            connect(gui, &QGuiApplication::applicationStateChanged, this, &SheetVisibility::update);
    }
    connect(&power, &PowerProfile::changed, this, &SheetVisibility::update);
    update();
    // Catches a window that came on screen without any of the events above.
    QTimer::singleShot(1500, this, &SheetVisibility::update);
}

void SheetVisibility::watch(QWidget *window)
{
    sheet = window;
    update();
}

bool SheetVisibility::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Both native windows and top-level widgets pass; child widgets are ignored, though they
        // receive focus and show events too.
        if (watched->isWindowType() ||
            (watched->isWidgetType() && static_cast<const QWidget *>(watched)->isWindow()))
            updateSoon();
        break;
    default:
        break;
    }
    // Returning false lets each event go on to its receiver.
    return false;
}

// Window events arrive before the window has taken them in: look once they are handled.
void SheetVisibility::updateSoon()
{
    // A burst such as Show, Expose and WindowActivate leads to a single update.
    if (updatePending)
        return;
    updatePending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so an event arriving during update() can queue another look.
        updatePending = false;
        update();
    });
}

void SheetVisibility::update()
{
    QList<Window> windows;
    if (sheet) {
        // The handle is null until the widget has a native window, which then counts as not
        // exposed.
        const QWindow *handle = sheet->windowHandle();
        windows.append(Window{true, sheet->isVisible(), sheet->isMinimized(), handle && handle->isExposed()});
    }
    const bool allowed = motionAllowed(windows, power.lowPower());
    if (allowed == motion)
        return;
    motion = allowed;
    emit allowsMotionChanged(motion);
}
