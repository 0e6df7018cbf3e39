#pragma once

#include "Views/Sheet/WindowGeometry.h"

#include <QGraphicsObject>
#include <QSizeF>

#include <functional>

class WindowRef;

// A clear surface under the sheet's content: dragging it moves the window, and a press that ends
// where it began is a click. Where the window system owns window placement (Wayland), the move is
// handed to it once the pointer has left the click distance, and is then never a click.
class WindowDragSurface final : public QGraphicsObject {
    Q_OBJECT
public:
    // journal may be empty; the window reference outlives the item.
    WindowDragSurface(const WindowRef &window, std::function<void()> onClick,
                      std::function<void(const QString &)> journal, QGraphicsItem *parent = nullptr);

    void setSize(QSizeF size);
    QSizeF size() const { return m_size; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    const WindowRef &m_window;
    std::function<void()> m_onClick;
    std::function<void(const QString &)> m_journal;
    QSizeF m_size{0, 0};
    WindowDrag m_drag;
    bool m_systemMoves; // the window system places windows: hand the move over
};
