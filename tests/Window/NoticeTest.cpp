// A notice (what the person must hear of their lists: a list put in safety, set aside, or lost) stays
// on the real window until it is read: a click on its card takes it away; a toast meanwhile comes and
// goes beside it.
#include "WindowFixture.h"

#include "Model/ListShelves.h"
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

    void click(const QGraphicsItem *item)
    {
        const QPoint on = onScreen(item);
        press(on);
        release(on);
        clock.advance(1);
    }

    // The texts of the notice cards present, from the top.
    QStringList noticeCards() const
    {
        QStringList texts;
        for (const StatusBubbleItem *card : scene->bubbles()->bubbles()) {
            if (card->isClosable() && card->opacity() > 0.99)
                texts << card->text();
        }
        return texts;
    }

    // Another machine's version of the open list arrives, and the sheet takes in what changed.
    void arrives(const QByteArray &bytes)
    {
        QFile file(storage->folders().listPath(store->list().id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        keeper->syncFromDisk();
        settle();
        clock.advance(1);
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

// Two things told one after the other are two cards, the second once the first is read (until the mend
// they were run together into one card of many lines).
TEST_F(Notice, EachNoticeIsACardOfItsOwnInTurn)
{
    build();
    const QString first = QStringLiteral("La dernière fois, je n'ai pas pu enregistrer ta liste : je l'avais mise à l'abri, "
                                         "la revoilà 👍");
    const QString second = QStringLiteral("Ta liste est abîmée, je n'arrive pas à la lire 😟");
    store->showNotice(first);
    store->showNotice(second);
    clock.advance(1);
    EXPECT_EQ(noticeCards(), QStringList{first});

    click(scene->bubbles()->noticeBubble());
    EXPECT_EQ(noticeCards(), QStringList{second});
    click(scene->bubbles()->noticeBubble());
    EXPECT_TRUE(noticeCards().isEmpty());
    EXPECT_FALSE(store->notice());
}

// A card offering a version set aside goes once that version is taken back, and what was told after it
// shows; until the mend the card still said it could be taken back.
TEST_F(Notice, ACardWhoseVersionIsTakenBackGoes)
{
    build();
    WishList big = store->list();
    for (std::size_t i = 0; i <= ListCoding::Limits::gifts; ++i) {
        big.items.push_back(ModelSamples::gift("00000000-0000-4000-8000-000000000001"));
        big.items.back().id = QUuid::createUuid();
    }
    arrives(ListCoding::encode(big));
    arrives("{ pas fini");
    const QStringList told = noticeCards();
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("tu peux la reprendre"))) << told[0].toStdString();

    const std::vector<ListShelves::Kept> kept = ListShelves::keptAside(storage->kept());
    const auto offered = std::find_if(kept.begin(), kept.end(), [](const ListShelves::Kept &k) {
        return k.summary.giftCount == int(ListCoding::Limits::gifts + 1);
    });
    ASSERT_NE(offered, kept.end());
    keeper->takeBack(offered->file);
    settle();
    clock.advance(1);
    const QStringList left = noticeCards();
    ASSERT_EQ(left.size(), 1) << left.join(" | ").toStdString();
    EXPECT_TRUE(left[0].contains(QStringLiteral("abîmée"))) << left[0].toStdString();
    EXPECT_FALSE(left[0].contains(QStringLiteral("tu peux la reprendre")));
}

} // namespace
