// A sticker's context menu on the whole sheet, opened by a right click in a view of the scene: the
// click returns with the menu open, and a choice acts by the sticker's id, on the sticker the menu
// was opened for, or on nothing once it has left the list.
#include "../Sheet/SheetSceneFixture.h"
#include "Views/Sticker/StickerItem.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

const QUuid first = ModelSamples::uuid("5A1E0000-0000-4000-8000-0000000000B1");
const QUuid second = ModelSamples::uuid("5A1E0000-0000-4000-8000-0000000000B2");
const QUuid third = ModelSamples::uuid("5A1E0000-0000-4000-8000-0000000000B3");

struct StickerMenuTest : SheetSceneTest {
    std::optional<SheetScene> scene;
    QGraphicsView view;

    void TearDown() override
    {
        view.setScene(nullptr);
        scene.reset();
        SheetSceneTest::TearDown();
    }

    // The three stickers on a fresh store and scene.
    void start()
    {
        view.setScene(nullptr);
        scene.reset();
        WishList list = emptyList(PaperStyle::seyes);
        list.stickers = {Sticker{first, StickerKind::star, {150, 300}, 40, 0},
                         Sticker{second, StickerKind::heart, {300, 300}, 60, 0},
                         Sticker{third, StickerKind::bell, {450, 300}, 80, 0}};
        open(list);
        scene.emplace(sheetContext());
        scene->setContentSize(SceneProbe::window);
        view.setScene(&*scene);
        view.resize(SceneProbe::window.toSize() + QSize(4, 4));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // A right click on the sticker; the menu open once the click was handled. A menu run inside
    // the handler would hold the test there: it is closed after a while, and none is open when the
    // click comes back.
    QMenu *rightClick(const QUuid &id)
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        guard.start(500);
        const QPoint at = view.mapFromScene(scene->sticker(id)->scenePos());
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &click);
        guard.stop();
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }

    static void choose(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                action->trigger();
        menu->close();
    }

    std::optional<Sticker> stored(const QUuid &id) const
    {
        for (const Sticker &s : store->list().stickers)
            if (s.id == id)
                return s;
        return std::nullopt;
    }
};

TEST_F(StickerMenuTest, AStickerThatLeavesTheListWhileItsMenuIsOpenTakesNoChoice)
{
    const struct {
        const char *what;
        std::function<void(StickerMenuTest &)> remove;
    } cases[] = {
        {"crumpled away by the store's timer",
         [](StickerMenuTest &t) {
             t.store->crumpleThenRemove({second}, QStringLiteral("Retirer de la liste"));
             t.advance(400);
         }},
        {"another list opened", [](StickerMenuTest &t) { t.keeper->createList(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start();
        QMenu *menu = rightClick(second);
        ASSERT_NE(menu, nullptr) << "the click ran the menu to its end";
        c.remove(*this);
        ASSERT_EQ(scene->sticker(second), nullptr);
        const WishList before = store->list();
        const int steps = undo.count();
        choose(menu, QStringLiteral("Agrandir"));
        EXPECT_EQ(store->list(), before);
        EXPECT_EQ(undo.count(), steps);
    }
}

TEST_F(StickerMenuTest, AChoiceActsOnTheStickerItsMenuWasOpenedFor)
{
    start();
    QMenu *menu = rightClick(second);
    ASSERT_NE(menu, nullptr) << "the click ran the menu to its end";
    // Meanwhile the list changes around it: the sticker before it is peeled off.
    store->crumpleThenRemove({first}, QStringLiteral("Retirer de la liste"));
    advance(400);
    choose(menu, QStringLiteral("Agrandir"));
    EXPECT_FALSE(stored(first));
    EXPECT_DOUBLE_EQ(stored(second)->size, 75);
    EXPECT_DOUBLE_EQ(stored(third)->size, 80);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Ajuster la gommette"));

    menu = rightClick(third);
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Décoller la gommette"));
    EXPECT_EQ(store->sheet().crumplingIDs(), QSet<QUuid>{third});
    advance(400);
    EXPECT_FALSE(stored(third));
    EXPECT_TRUE(stored(second));
}

} // namespace
