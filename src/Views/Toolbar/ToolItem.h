#pragma once

#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"

#include <QColor>
#include <QGraphicsObject>

#include <functional>

struct SheetContext;
class QMenu;

// One round tool of the tool bar, 30 × 30 about its origin: a disc (festive red while active,
// else the label colour at 0.1 while hovered) under its symbol. A button journals "survol : …" on
// entering and "bouton : …" on a click, before its action, and grows to 1.1 while hovered. A menu
// tool is silent, shows no hover and pops its menu under itself instead.
class ToolItem : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double side = 30;
    static constexpr double symbolPoints = 13;

    // A button.
    ToolItem(SheetContext &context, const QString &symbol, std::function<void()> action,
             QGraphicsItem *parent = nullptr);
    // A menu: makeMenu fills the menu each time it opens.
    ToolItem(SheetContext &context, const QString &symbol, std::function<void(QMenu &)> makeMenu,
             QGraphicsItem *parent = nullptr);
    ~ToolItem() override;

    const QString &symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isMenu() const { return bool(m_makeMenu); }
    bool isHovering() const { return m_hovering; }
    double presentedScale() const;

    // What a click does: journal then action, or the menu.
    void click();
    // The menu a menu tool shows, filled afresh.
    void fillMenu(QMenu &menu) const;
    // The tool's square on screen, for anchors; empty off any view.
    QRect globalRect() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void setHovering(bool hovering);
    void refresh();
    void makeOutlineAhead() const;

    SheetContext &m_context;
    QString m_symbol;
    std::function<void()> m_action;
    std::function<void(QMenu &)> m_makeMenu;
    bool m_active = false;
    bool m_hovering = false;
    bool m_pressed = false;
    QColor m_primary{30, 30, 30}; // the label colour on the light capsule
    Animator m_animator;
    AnimatedValue m_hover{0};
};
