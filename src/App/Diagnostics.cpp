/*
 * Watches the running application through event filters, a background loop and a recursive walk of
 * the widget tree, and writes what it finds to the journal. start() puts the click filter on the
 * application and the watchdog loop on the queue it is given. That loop posts a call to an object
 * on the GUI thread and times the answer; the two sides share a semaphore and a pointer guarded by
 * a mutex. describeViews() and noteFirstPaint() each work on the widget they receive. The filters
 * always return false, so events go on to their receivers.
 */
#include "App/Diagnostics.h"

#include "App/SheetWindow.h"
#include "Support/Journal.h"
#include "Support/SerialQueue.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QScreen>
#include <QSemaphore>
#include <QStringList>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace {

QString number0(double x)
{
    return QString::number(x, 'f', 0);
}

QString demangled(const char *name)
{
    int status = 0;
    // The returned buffer comes from malloc, hence std::free as deleter. When demangling fails,
    // the raw name is used instead.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : name);
}

QString typeName(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

QString typeName(const QGraphicsItem *item)
{
    // A plain item has no meta-object, so its name comes from RTTI. The cast selects the QObject
    // overload: a QGraphicsObject is both a QObject and a QGraphicsItem, and the call would be
    // ambiguous without it.
    if (const QGraphicsObject *object = item->toGraphicsObject())
        return typeName(static_cast<const QObject *>(object));
    return demangled(typeid(*item).name());
}

QString viewLine(int depth, const QString &type, const QRectF &frame, bool movesWindow, bool hidden)
{
    // Two spaces per level, then type and frame: a QLabel at depth 2 gives "    QLabel (10,20
    // 100×30)".
    return QString(depth * 2, QLatin1Char(' ')) + type + QStringLiteral(" (") + number0(frame.x()) +
           QLatin1Char(',') + number0(frame.y()) + QLatin1Char(' ') + number0(frame.width()) + QChar(0x00D7) +
           number0(frame.height()) + QLatin1Char(')') +
           (movesWindow ? QStringLiteral(", déplace la fenêtre") : QString()) +
           (hidden ? QStringLiteral(", cachée") : QString());
}

constexpr int deepestWalked = 5; // children of views at this depth or less are listed

void walkItem(const QGraphicsItem *item, const QGraphicsView *view, const QWidget *window, int depth,
              QStringList &lines)
{
    // Two steps lead from the scene to the window: the view's transform, which includes scrolling,
    // then the viewport's offset within the window. A rotated item is shown by its upright
    // bounding box.
    const QRectF inViewport = view->viewportTransform().mapRect(item->sceneBoundingRect());
    const QRectF frame(inViewport.topLeft() + view->viewport()->mapTo(window, QPoint(0, 0)),
                       inViewport.size());
    const QGraphicsObject *object = item->toGraphicsObject();
    // Only a QGraphicsObject can carry the property; a plain item counts as not moving the window.
    const bool moves = object && object->property(SheetWindow::movesWindowProperty).toBool();
    lines << viewLine(depth, typeName(item), frame, moves, !item->isVisible());
    // The line for this item is already in the list; only its children are left out.
    if (depth > deepestWalked)
        return;
    for (const QGraphicsItem *child : item->childItems())
        walkItem(child, view, window, depth + 1, lines);
}

void walk(const QWidget *widget, const QWidget *window, int depth, QStringList &lines)
{
    const QRectF frame(widget == window ? QPoint(0, 0) : widget->mapTo(window, QPoint(0, 0)), widget->size());
    lines << viewLine(depth, typeName(widget), frame,
                      widget->property(SheetWindow::movesWindowProperty).toBool(), widget->isHidden());
    if (depth > deepestWalked)
        return;
    for (const QObject *child : widget->children()) {
        const auto *childWidget = qobject_cast<const QWidget *>(child);
        // Child dialogs and other windows are skipped: they have their own coordinates and are not
        // laid out inside this one.
        if (childWidget && !childWidget->isWindow())
            walk(childWidget, window, depth + 1, lines);
    }
    // The items of a graphics view's scene hang under its viewport, bottom to top.
    const auto *view = qobject_cast<const QGraphicsView *>(widget->parentWidget());
    if (view && view->viewport() == widget && view->scene()) {
        for (const QGraphicsItem *item : view->scene()->items(Qt::AscendingOrder)) {
            // items() also returns nested items. Starting only from those without a parent keeps
            // children, which walkItem() reaches itself, from being listed twice.
            if (!item->parentItem())
                walkItem(item, view, window, depth + 1, lines);
        }
    }
}

// Left clicks as the windows receive them: Qt hands each click to the window and again to the widget,
// so only the window's copy is counted.
class ClickTrace final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The filter sits on the application and sees events for objects of many kinds;
        // isWindowType() is what makes the cast to QWindow below valid.
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
            watched->isWindowType()) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                noteClick(static_cast<QWindow *>(watched), mouse);
        }
        return false;
    }

private:
    // Length of the current run of clicks; with the time and place of the last press, it decides
    // whether the next press extends the run.
    int count = 0;
    quint64 lastPress = 0;
    QPointF lastPressAt;

    // A release returns the number of the press before it. With a 400 ms interval, presses in one
    // spot at 0, 200 and 900 ms count 1, 2 and 1, since the third comes 700 ms after the second.
    int clickCount(const QMouseEvent *mouse)
    {
        if (mouse->type() != QEvent::MouseButtonPress)
            return count;
        const QStyleHints *hints = QGuiApplication::styleHints();
        const QPointF at = mouse->globalPosition();
        // Timestamps are unsigned, so an earlier one is ruled out before the subtraction can wrap
        // around. The distance is |dx| + |dy|, not a straight line.
        const bool again = count > 0 && mouse->timestamp() >= lastPress &&
                           mouse->timestamp() - lastPress < quint64(hints->mouseDoubleClickInterval()) &&
                           (at - lastPressAt).manhattanLength() <= hints->mouseDoubleClickDistance();
        count = again ? count + 1 : 1;
        lastPress = mouse->timestamp();
        lastPressAt = at;
        return count;
    }

    // Null for a window that belongs to no top-level widget; noteClick() then keeps its "hors
    // fenêtre" text.
    static QWidget *widgetOf(const QWindow *window)
    {
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *top : tops) {
            if (top->windowHandle() == window)
                return top;
        }
        return nullptr;
    }

    static QString movability(const QWidget *widget)
    {
        // Tested before the flags: a frameless window that moves by its background would otherwise
        // be reported as "non".
        if (widget->property(SheetWindow::movesWindowProperty).toBool())
            return QStringLiteral("par le fond");
        const Qt::WindowFlags flags = widget->windowFlags();
        const Qt::WindowType kind = widget->windowType();
        if (flags.testFlag(Qt::FramelessWindowHint) || kind == Qt::Popup || kind == Qt::ToolTip ||
            kind == Qt::SplashScreen)
            return QStringLiteral("non");
        return QStringLiteral("oui");
    }

    void noteClick(QWindow *window, QMouseEvent *mouse)
    {
        const int clicks = clickCount(mouse);
        const bool pressed = mouse->type() == QEvent::MouseButtonPress;
        // Nothing presses once the button is up.
        const double pressure = !pressed ? 0.0 : mouse->points().isEmpty() ? 1.0 : mouse->point(0).pressure();

        // The screen position with the origin at the bottom left of the primary screen.
        QPointF at = mouse->globalPosition();
        if (const QScreen *primary = QGuiApplication::primaryScreen()) {
            const QRect screen = primary->geometry();
            // On a primary screen 1080 high at the origin, a click 100 below the top gives y =
            // 980. Without a primary screen the position stays measured from the top left.
            at = QPointF(at.x() - screen.x(), screen.y() + screen.height() - at.y());
        }

        QString place = QStringLiteral("hors fenêtre");
        if (const QWidget *widget = widgetOf(window)) {
            const QPoint local = mouse->position().toPoint();
            QString found = QStringLiteral("aucune");
            // A button released after a drag can lie outside the window that got the press; no
            // view is named then. Inside it, a null childAt() means the window's own surface was
            // hit.
            if (widget->rect().contains(local)) {
                const QWidget *hit = widget->childAt(local);
                found = typeName(hit ? hit : widget);
            }
            place = QStringLiteral("fenêtre « ") + widget->windowTitle() + QStringLiteral(" »") +
                    (QGuiApplication::focusWindow() == window ? QStringLiteral(" (active)") : QString()) +
                    QStringLiteral(", vue ") + found + QStringLiteral(", déplaçable ") + movability(widget);
        }
        const QString app = QGuiApplication::applicationState() == Qt::ApplicationActive
                                ? QStringLiteral("au premier plan")
                                : QStringLiteral("en arrière-plan");
        Journal::note([&] {
            return (pressed ? QStringLiteral("clic enfoncé") : QStringLiteral("clic relâché")) +
                   QStringLiteral(" (n° ") + QString::number(clicks) + QStringLiteral(", pression ") +
                   QString::number(pressure, 'f', 1) + QStringLiteral(") à ") + number0(at.x()) +
                   QLatin1Char(',') + number0(at.y()) + QStringLiteral(" (repère bas-gauche) : ") + place +
                   QStringLiteral(", app ") + app;
        });
    }
};

// Never destroyed: the watchdog may wait on it until the process ends.
QSemaphore &watchdogAnswers()
{
    static QSemaphore *const answers = new QSemaphore;
    return *answers;
}

// Lives on the GUI thread; the watchdog asks it to answer and waits.
class WatchdogTarget final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void answer() { watchdogAnswers().release(); }
};

// Forgotten as soon as it goes.
std::mutex watchdogLock;
// Read on the watchdog's thread and cleared when the target is destroyed, so it is touched only
// under watchdogLock.
WatchdogTarget *watchdogTarget = nullptr;

// Runs on its own queue until the target goes or the queue ends.
void watchdog(SerialQueue &queue)
{
    for (;;) {
        const double t0 = Journal::seconds();
        {
            // The handler of destroyed() takes the same lock, so the target cannot finish dying
            // while the call is being posted to it.
            std::lock_guard<std::mutex> guard(watchdogLock);
            if (!watchdogTarget)
                return;
            // Queued, so it runs only when the GUI thread gets back to its event loop; that delay
            // is what is measured.
            QMetaObject::invokeMethod(watchdogTarget, "answer", Qt::QueuedConnection);
        }
        // Once the target has gone its pending call goes with it: no answer, no report, and the
        // watchdog ends; so it does when its queue ends.
        while (!watchdogAnswers().tryAcquire(1, 20)) {
            if (queue.pause(std::chrono::milliseconds(0)))
                return;
            std::lock_guard<std::mutex> guard(watchdogLock);
            if (!watchdogTarget)
                return;
        }
        // Known only once the GUI thread answers again, so a freeze is journaled after it ends.
        // Time is counted from the request: a 0.35 s freeze that starts with the 100 ms pause
        // below measures about 0.25 s and stays under the threshold.
        const double d = Journal::seconds() - t0;
        if (d > 0.3)
            Journal::note([d] {
                return QStringLiteral("\u26A0\uFE0F app occupée pendant ") + QString::number(d, 'f', 2) +
                       QStringLiteral(" s");
            });
        if (queue.pause(std::chrono::milliseconds(100)))
            return;
    }
}

// Journals the first paint of the widget it watches, then the first paint after which whole() holds
// (every gift shown with its picture), then goes.
class FirstPaint final : public QObject {
public:
    // The widget is the parent, so the filter goes with it if the whole sheet is never shown. An
    // empty whole accepts the first paint.
    FirstPaint(QWidget *widget, std::function<bool()> whole) : QObject(widget), m_whole(std::move(whole)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // The filter runs before the widget paints, so the line is put off to the next turn of the
        // event loop.
        if (!m_first) {
            m_first = true;
            QTimer::singleShot(0, [] { Journal::note([] { return QStringLiteral("première image affichée"); }); });
        }
        // Looked at once the paint is done.
        QTimer::singleShot(0, this, [this, watched] {
            // Several paints may queue this check before the first one runs; m_done keeps the line
            // from being journaled twice.
            if (m_done || (m_whole && !m_whole()))
                return;
            m_done = true;
            Journal::note([] { return QStringLiteral("feuille entière affichée"); });
            watched->removeEventFilter(this);
            deleteLater();
        });
        return false;
    }

private:
    std::function<bool()> m_whole;
    bool m_first = false;
    bool m_done = false;
};

} // namespace

namespace Diagnostics {

void start(SerialQueue &watch)
{
    auto *app = QCoreApplication::instance();
    static bool started = false;
    // A call made while the journal is off leaves started false, so a later call can still start
    // everything.
    if (!Journal::isOn() || !app || started)
        return;
    started = true;
    Journal::note([] { return QStringLiteral("lancement de l'app"); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { Journal::flush(); });
    app->installEventFilter(new ClickTrace(app));

    auto *target = new WatchdogTarget(app);
    // Connected before the pointer is published below, so the watchdog never holds a target whose
    // end would go unnoticed.
    QObject::connect(target, &QObject::destroyed, [] {
        std::lock_guard<std::mutex> guard(watchdogLock);
        watchdogTarget = nullptr;
    });
    {
        std::lock_guard<std::mutex> guard(watchdogLock);
        watchdogTarget = target;
    }
    // The loop refers to watch itself, which must therefore outlive it.
    watch.post([&watch] { watchdog(watch); });
}

void describeViews(QWidget *window, const QString &label)
{
    if (!Journal::isOn() || !window)
        return;
    QStringList lines;
    // The window is its own reference, so frames are measured from its top left corner.
    walk(window, window, 0, lines);
    Journal::note([&] {
        return QStringLiteral("vues de la fenêtre (") + label + QStringLiteral(") :\n") +
               lines.join(QLatin1Char('\n'));
    });
}

void noteFirstPaint(QWidget *widget, std::function<bool()> whole)
{
    if (Journal::isOn() && widget)
        widget->installEventFilter(new FirstPaint(widget, std::move(whole)));
}

} // namespace Diagnostics

#include "Diagnostics.moc"
