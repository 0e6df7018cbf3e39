/*
 * Works out window moves and corner resizes from pointer positions, and keeps the state of one
 * drag. WindowDrag stores the grab in press(), measures every step() from that grab, so rounding
 * does not add up from move to move, and drops it in finish(). Handing over keeps the grab but
 * makes the drag inactive.
 */
#include "Views/Sheet/WindowGeometry.h"

#include "Views/Sheet/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace WindowGeometry {

bool isClick(QPointF startMouse, QPointF endMouse)
{
    return std::abs(endMouse.x() - startMouse.x()) < clickDistance
           && std::abs(endMouse.y() - startMouse.y()) < clickDistance;
}

QPoint movedOrigin(QPoint startOrigin, QPointF startMouse, QPointF mouse)
{
    // Origin (100, 50), grabbed at (400, 300) with the pointer now at (410, 295), gives (110, 45).
    return (QPointF(startOrigin) + mouse - startMouse).toPoint();
}

// With a page of 600 × 848, a pull of 30 right and 42.4 down widens the sheet by 30; 30 right
// alone widens it by about 10.
Resize cornerResize(const QRect &frame0, QPointF mouse0, QPointF mouse,
                    std::optional<double> availableHeight)
{
    using namespace SheetLayout;
    const double k = aspect;
    // The pointer's move projected on the page diagonal (1, k), over its squared length 1 + k².
    const double d = ((mouse.y() - mouse0.y()) * k + (mouse.x() - mouse0.x())) / 2.997511111111111;
    const double w0 = SheetLayout::sheetWidth(frame0.width(), frame0.height());
    // The widest sheet whose height, with the top and bottom margins, still fits the screen. A
    // limit of 250 still gives a width of 300.
    const double limit = (availableHeight.value_or(fallbackScreenHeight) - top - bottom) / k;
    // The floor wins over the screen limit.
    const double w = std::max(minimumResizeWidth, std::min(w0 + d, std::min(limit, maximumResizeWidth)));
    Resize r;
    r.sheetWidth = w;
    r.width = w + sides;
    r.height = k * w + top + bottom;
    // Rounding noise must not add a whole point to an exact height.
    r.geometry = QRect(frame0.topLeft(), QSize(int(std::lround(r.width)), int(std::ceil(r.height - 1e-9))));
    return r;
}

} // namespace WindowGeometry

void WindowDrag::press(QPointF mouse, QPoint windowOrigin)
{
    m_start = Start{mouse, windowOrigin};
    m_handedOver = false;
}

std::optional<QPoint> WindowDrag::step(QPointF mouse) const
{
    if (!isActive())
        return std::nullopt;
    return WindowGeometry::movedOrigin(m_start->origin, m_start->mouse, mouse);
}

bool WindowDrag::finish(QPointF mouse)
{
    // Judged before the reset, which drops the grab point.
    const bool click = isActive() && WindowGeometry::isClick(m_start->mouse, mouse);
    m_start.reset();
    m_handedOver = false;
    return click;
}

void WindowDrag::handOver()
{
    m_handedOver = true;
}

bool WindowDrag::hasLeftClickDistance(QPointF mouse) const
{
    return isActive() && !WindowGeometry::isClick(m_start->mouse, mouse);
}
