#pragma once

#include "Model/ListStore.h"
#include "Views/Motion/Animator.h"
#include "Views/Motion/Transition.h"

#include <QGraphicsObject>
#include <QSizeF>
#include <memory>
#include <optional>
#include <vector>

class FrameClock;
class StatusBubbleItem;

// The status cards at the bottom of the page: the busy card above the toast, 8 points apart, the
// lower one's bottom 44·s above the page's. A toast is one card per toast id: a new id makes the old
// card leave and a new one enter. Cards come from and go to the page's bottom edge with a fade, and
// move to their places, along spring(0.35, 0.8). Takes no hits.
class BubbleStack final : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double spacing = 8;
    static constexpr double bottomPadding = 44; // page points

    explicit BubbleStack(FrameClock &clock, QGraphicsItem *parent = nullptr);
    ~BubbleStack() override;

    void setPage(QSizeF size, double s);
    void setBusy(bool busy);
    void setToast(const std::optional<ListStore::Toast> &toast);

    // The cards shown now, leaving ones included, from the top.
    std::vector<StatusBubbleItem *> bubbles() const;
    StatusBubbleItem *busyBubble() const;
    StatusBubbleItem *toastBubble() const;
    bool isMoving() const { return m_animator.isRunning(); }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    struct Card;

    void enter(std::unique_ptr<Card> card);
    void leave(Card &card);
    void arrange(bool animated);
    void frame();
    Card *present(bool busy) const;

    FrameClock &m_clock;
    Animator m_animator;
    QSizeF m_size{0, 0};
    double m_s = 0;
    std::optional<QUuid> m_toastID;
    std::vector<std::unique_ptr<Card>> m_cards; // top to bottom among the present ones
};
