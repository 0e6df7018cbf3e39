/*
 * Turns the mouse on an unpainted surface into window moves or a click. A press stores the pointer
 * and the window's origin in m_drag, each move asks it for the new origin, and the release asks it
 * whether the whole was a click. On Wayland the moves do not set an origin but try to start a
 * system move.
 */
#include "Views/Sheet/WindowDragSurface.h"

#include "Views/Shared/ItemTraits.h"
#include "Views/Shared/WindowRef.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainterPath>

WindowDragSurface::WindowDragSurface(const WindowRef &window, std::function<void()> onClick,
                                     std::function<void(const QString &)> journal, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_window(window)
    , m_onClick(std::move(onClick))
    , m_journal(std::move(journal))
    , m_systemMoves(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
    setFlag(ItemHasNoContents);
    setAcceptedMouseButtons(Qt::LeftButton);
    setProperty(WindowRef::movesWindowProperty, true);
}

void WindowDragSurface::setSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
}

QRectF WindowDragSurface::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

QPainterPath WindowDragSurface::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void WindowDragSurface::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

void WindowDragSurface::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    const std::optional<QRect> frame = m_window.geometry();
    if (!frame) {
        m_drag.finish(event->screenPos()); // no window: no drag, and never a click
        return;
    }
    // Screen coordinates, because the surface travels with the window: positions local to the item
    // would shift under a still pointer.
    const QPointF mouse = event->screenPos();
    m_drag.press(mouse, frame->topLeft());
    if (m_journal) {
        m_journal(QStringLiteral("papier attrapé à %1,%2")
                      .arg(QString::number(mouse.x(), 'f', 0), QString::number(mouse.y(), 'f', 0)));
    }
}

void WindowDragSurface::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF mouse = event->screenPos();
    if (m_systemMoves) {
        // The order matters: the drag is handed over only if the system move did start. After a
        // refusal it stays active, and the next move tries again.
        if (m_drag.hasLeftClickDistance(mouse) && m_window.startSystemMove())
            m_drag.handOver();
        return;
    }
    if (const std::optional<QPoint> origin = m_drag.step(mouse))
        m_window.moveTo(*origin);
}

void WindowDragSurface::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // finish() stands first so that the grab is dropped on every release, even with no window or
    // no click handler.
    if (m_drag.finish(event->screenPos()) && m_window.window() && m_onClick)
        m_onClick();
}
