/*
 * Reads and changes the window's geometry through a weak pointer that is tested on each call, and
 * converts mouse events on scene items into window coordinates.
 */
#include "Views/Shared/WindowRef.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QScreen>
#include <QWindow>

std::optional<QRect> WindowRef::geometry() const
{
    if (!m_window)
        return std::nullopt;
    return m_window->geometry();
}

std::optional<QRect> WindowRef::availableGeometry() const
{
    if (!m_window || !m_window->screen())
        return std::nullopt;
    return m_window->screen()->availableGeometry();
}

bool WindowRef::moveTo(QPoint origin) const
{
    if (!m_window)
        return false;
    m_window->move(origin);
    return true;
}

bool WindowRef::setGeometry(const QRect &geometry) const
{
    if (!m_window)
        return false;
    m_window->setGeometry(geometry);
    return true;
}

bool WindowRef::startSystemMove() const
{
    // A widget has no window handle until its native window is created, so both pointers are
    // checked.
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

QPointF WindowRef::windowPoint(const QGraphicsSceneMouseEvent &event)
{
    QWidget *viewport = event.widget();
    auto *view = viewport ? qobject_cast<QGraphicsView *>(viewport->parentWidget()) : nullptr;
    if (!view)
        return event.scenePos();
    // The view's transform covers its zoom and scrolling, then the viewport's offset is added: at
    // zoom 2, unscrolled, with the viewport at (10, 20), scene point (50, 30) becomes (110, 80).
    const QPointF inViewport = view->viewportTransform().map(event.scenePos());
    return inViewport + QPointF(viewport->mapTo(viewport->window(), QPoint(0, 0)));
}
