#pragma once

#include "Drawing/Layer.h"
#include "Model/WishList.h"
#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"

#include <QGraphicsObject>
#include <QRect>

#include <functional>
#include <optional>

class FrameClock;
class WindowRef;

// The paper's folded bottom-right corner. Dragging it resizes the window in place, keeping the page's
// proportions and the window's top-left corner; the size follows only where the pointer is now
// against where it grabbed the corner. It grows a little while the pointer is over it.
class CornerFold final : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double leg = 30;          // the square's side, in page points
    static constexpr double hoverScale = 1.12; // about the square's top-left corner

    // journal may be empty; the window reference and the clock outlive the item.
    CornerFold(const WindowRef &window, FrameClock &clock, std::function<void(const QString &)> journal,
               QGraphicsItem *parent = nullptr);

    // Places the square at the page's bottom-right corner for the sheet scale s.
    void setSheetScale(double s);
    void setStyle(PaperStyle style);
    double side() const { return m_side; }
    bool isHovering() const { return m_hovering; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void setHovering(bool hovering);
    void present();
    void resizeTo(QPointF mouse);

    struct Grab {
        QPointF mouse; // window-local
        QRect frame;
    };

    const WindowRef &m_window;
    std::function<void(const QString &)> m_journal;
    double m_side = 0;
    PaperStyle m_style = PaperStyle::seyes;
    bool m_hovering = false;
    Layer::Shadow m_shadow;
    std::optional<Grab> m_grab;
    Animator m_animator;
    AnimatedValue m_hover{0};
};
