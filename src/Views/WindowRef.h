#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

// A weak handle on the sheet window, shared by the views that move or resize it. The window is
// looked up at each use; every operation does nothing when there is none (not made yet, or gone).
class WindowRef {
public:
    void setWindow(QWidget *window) { m_window = window; }
    QWidget *window() const { return m_window.data(); }

    // The window's geometry (frameless: the frame is the content).
    std::optional<QRect> geometry() const;
    // The height of the available area of the window's screen, when it has one.
    std::optional<double> availableHeight() const;

    // Each returns false when there is no window.
    bool moveTo(QPoint origin) const;
    bool setGeometry(const QRect &geometry) const;
    // Hands the current move over to the window system; false when it cannot take it.
    bool startSystemMove() const;

private:
    QPointer<QWidget> m_window;
};
