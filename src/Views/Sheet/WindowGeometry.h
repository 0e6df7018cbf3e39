#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

#include <optional>

// The borderless sheet window's own move and corner resize, as pure rules on window geometry.
namespace WindowGeometry {

// A press that ends closer than this to where it began, on both axes, is a click.
inline constexpr double clickDistance = 3;
// Sheet widths the corner resize keeps to.
inline constexpr double minimumResizeWidth = 300;
inline constexpr double maximumResizeWidth = 1100;
// The screen height assumed when the window has no screen.
inline constexpr double fallbackScreenHeight = 2000;

// Strictly within clickDistance of the start on both axes.
bool isClick(QPointF startMouse, QPointF endMouse);

// The window origin that keeps the pointer where it was on the window at the grab.
QPoint movedOrigin(QPoint startOrigin, QPointF startMouse, QPointF mouse);

struct Resize {
    double sheetWidth = 0; // exact
    double width = 0;      // exact window width
    double height = 0;     // exact window height
    QRect geometry;        // same top-left, width rounded, height rounded up
};

// The window after the corner, grabbed at mouse0 with the window at frame0, is dragged to mouse;
// both pointer positions in window-local (y down) points. availableHeight is the height of the
// window's screen's available area, when it has one.
Resize cornerResize(const QRect &frame0, QPointF mouse0, QPointF mouse,
                    std::optional<double> availableHeight);

} // namespace WindowGeometry

// The state of one paper drag: the pointer and window origin at the grab, none between drags.
class WindowDrag {
public:
    // A press with the window at windowOrigin: the grab. Forgets any drag whose release never came.
    void press(QPointF mouse, QPoint windowOrigin);
    // The origin to move the window to; none without a grab or once the drag is handed over.
    std::optional<QPoint> step(QPointF mouse) const;
    // Ends the drag: true when it was a click. Without a grab it never is.
    bool finish(QPointF mouse);
    // The platform moves the window from now on (a compositor-driven move): never a click.
    void handOver();

    bool isActive() const { return m_start.has_value() && !m_handedOver; }
    // The pointer is at least the click distance away from the grab on one axis.
    bool hasLeftClickDistance(QPointF mouse) const;

private:
    struct Start {
        QPointF mouse;
        QPoint origin;
    };
    std::optional<Start> m_start;
    bool m_handedOver = false;
};
