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

// The status cards at the bottom of the page: the busy card, then the notice, then the toast, 8 points
// apart, the lowest one's bottom 44·s above the page's. A toast or a notice is one card per id: a new id
// makes the old card leave and a new one enter. Cards come from and go to the page's bottom edge with a
// fade, and move to their places, along spring(0.35, 0.8). Takes no hits but on the notice's card, whose
// click says noticeClicked().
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
    void setNotice(const std::optional<ListStore::Toast> &notice);

    // The cards shown now, leaving ones included, from the top.
    std::vector<StatusBubbleItem *> bubbles() const;
    StatusBubbleItem *busyBubble() const;
    StatusBubbleItem *toastBubble() const;
    StatusBubbleItem *noticeBubble() const;
    bool isMoving() const { return m_animator.isRunning(); }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void noticeClicked();

private:
    struct Card;
    enum class Kind { busy, notice, toast };

    // Shows a card of that kind for the message (none: the card leaves), unless it shows already.
    void setMessage(Kind kind, std::optional<QUuid> &shownID, const std::optional<ListStore::Toast> &message);

    void enter(std::unique_ptr<Card> card);
    void leave(Card &card);
    void arrange(bool animated);
    void frame();
    Card *present(Kind kind) const;

    FrameClock &m_clock;
    Animator m_animator;
    QSizeF m_size{0, 0};
    double m_s = 0;
    std::optional<QUuid> m_toastID;
    std::optional<QUuid> m_noticeID;
    std::vector<std::unique_ptr<Card>> m_cards; // top to bottom among the present ones
};
