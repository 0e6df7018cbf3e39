// A notice (what the person must hear of their lists: a list put in safety, set aside, or lost) stays
// on the real window until it is read: a click on its card takes it away; a toast meanwhile comes and
// goes beside it.
#include "WindowFixture.h"

#include "Views/Sheet/BubbleStack.h"
#include "Views/Sheet/StatusBubbleItem.h"

#include <QGraphicsView>

namespace {

struct Notice : WindowFixture {
    // Where an item's middle is on the screen.
    QPoint onScreen(const QGraphicsItem *item) const
    {
        const QPointF middle = item->mapToScene(item->boundingRect().center());
        return view->mapToGlobal(view->mapFromScene(middle));
    }
};

TEST_F(Notice, StaysUntilItsCardIsClicked)
{
    build();
    const QString text = QStringLiteral("La dernière fois, je n'ai pas pu enregistrer ta liste : je l'avais mise à l'abri, "
                                        "la revoilà 👍");
    store->showNotice(text);
    clock.advance(1);
    advance(int(ListStore::toastLifetime.count()) * 3);
    store->showToast(QStringLiteral("Collé !"));
    advance(int(ListStore::toastLifetime.count()) + 100);
    clock.advance(2);
    BubbleStack *stack = scene->bubbles();
    StatusBubbleItem *card = stack->noticeBubble();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(), text);
    EXPECT_EQ(stack->toastBubble(), nullptr) << "the toast came and went";

    // A click beside the card leaves it.
    const QPoint beside = onScreen(card) + QPoint(0, -int(card->size().height()));
    press(beside);
    release(beside);
    clock.advance(1);
    ASSERT_EQ(stack->noticeBubble(), card);

    const QPoint on = onScreen(card);
    press(on);
    release(on);
    clock.advance(1);
    EXPECT_FALSE(store->notice());
    EXPECT_EQ(stack->noticeBubble(), nullptr);
    EXPECT_TRUE(stack->bubbles().empty());
}

} // namespace
