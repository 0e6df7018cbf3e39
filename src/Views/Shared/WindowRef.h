#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

class QGraphicsSceneMouseEvent;

// A weak handle on the sheet window, shared by the views that move or resize it. The window is
// looked up at each use; every operation does nothing when there is none (not made yet, or gone).
class WindowRef {
public:
    // Name of the bool property set on a view that moves its window when dragged.
    static constexpr const char *movesWindowProperty = "hollyquillDeplaceLaFenetre";

    // Where a mouse event on an item is, in points of the top-level window holding its view (the
    // scene position when it comes from no view).
    static QPointF windowPoint(const QGraphicsSceneMouseEvent &event);

    void setWindow(QWidget *window) { m_window = window; }
    QWidget *window() const { return m_window.data(); }

    // The window's geometry (frameless: the frame is the content).
    std::optional<QRect> geometry() const;
    // The available area of the window's screen (without panels), when it has one.
    std::optional<QRect> availableGeometry() const;

    // Each returns false when there is no window.
    bool moveTo(QPoint origin) const;
    bool setGeometry(const QRect &geometry) const;
    // Hands the current move over to the window system; false when it cannot take it.
    bool startSystemMove() const;

private:
    QPointer<QWidget> m_window;
};
