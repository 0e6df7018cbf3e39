// Another list of the library shown in a view: its gifts are painted on workers before it appears,
// whole, and the items show those looks as they would have painted them.
#include "../../common/TestSupport.h"
#include "SheetSceneFixture.h"
#include "Views/Gift/GiftItem.h"

#include <QGraphicsView>

namespace {

using namespace SceneProbe;

struct SheetSwitch : SheetSceneTest {
    WishList other;

    void SetUp() override
    {
        SheetSceneTest::SetUp();
        other = sampleList();
        other.id = ModelSamples::uuid("00000000-0000-4000-8000-000000000002");
        other.title = QStringLiteral("Liste de Noé");
        for (std::size_t i = 0; i < other.items.size(); ++i) {
            QImage picture(240, 180, QImage::Format_ARGB32);
            picture.fill(QColor::fromHsv(int(i) * 90, 200, 220));
            images.insert(other.items[i].imageFile, picture);
        }
        storage->files().save(other);
    }

    // The scene of the open list in a shown view of the window's size.
    struct Shown {
        SheetScene scene;
        QGraphicsView view;
        Shown(SheetContext &context, QSizeF window) : scene(context), view(&scene)
        {
            scene.setContentSize(window);
            view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            view.setFrameShape(QFrame::NoFrame);
            view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view.setSceneRect(scene.sceneRect());
            view.resize(window.toSize());
            view.show();
        }
        QImage grab() { return view.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    };
};

TEST_F(SheetSwitch, ListAppearsOnceItsGiftsArePaintedAheadAndShowsThemAsPainted)
{
    open(sampleList());
    Shown shown(sheetContext(), window);
    std::vector<QString> events;
    QObject::connect(store.get(), &ListStore::busyCountChanged,
                     [&](qint64 n) { events.push_back(QStringLiteral("busy %1").arg(n)); });
    QObject::connect(store.get(), &ListStore::listChanged, [&](const WishList &list) {
        events.push_back(QStringLiteral("list ") + list.title);
    });

    keeper->openList(other.id);
    EXPECT_NE(store->list().id, other.id) << "the sheet keeps its list while the gifts are painted";
    EXPECT_EQ(store->busyCount(), 1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->list().id == other.id; }));
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("busy 1"), QStringLiteral("list Liste de Noé"),
                                            QStringLiteral("busy 0")}));
    EXPECT_EQ(shown.scene.gifts().size(), int(other.items.size()));
    clock.advance(2); // the pieces' entrance along the switch
    const QImage ahead = shown.grab();
    for (const WishItem &gift : other.items) // taken at their first paint, nothing painted afresh
        EXPECT_TRUE(shown.scene.gift(gift.id)->showsLookPaintedAhead()) << gift.title.toStdString();

    // The same list shown by a scene made on it, whose gifts paint their own looks.
    Shown fresh(sheetContext(), window);
    const QImage painted = fresh.grab();
    ASSERT_EQ(ahead.size(), painted.size());
    int differing = 0;
    int giftPixels = 0;
    for (const WishItem &gift : other.items) {
        const QRect around = fresh.scene.gift(gift.id)->sceneBoundingRect().toAlignedRect() & ahead.rect();
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                ++giftPixels;
                differing += Renders::distance(ahead.pixelColor(x, y), painted.pixelColor(x, y)) > 48;
            }
        }
    }
    ASSERT_GT(giftPixels, 1000);
    EXPECT_LT(differing, giftPixels / 200) << differing << " of " << giftPixels << " pixels differ";
}

// The sheet turned a little after its gifts were painted (as it does coming in): each gift puts its look
// down turned, without painting it afresh, until the turn has been still a moment; then its look for
// the turn is painted on the looks' threads, as a gift turned so shows it.
TEST_F(SheetSwitch, ASmallTurnOfTheSheetTurnsTheKeptLooksThenPaintsThemAfresh)
{
    open(sampleList());
    Shown shown(sheetContext(), window);
    keeper->openList(other.id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->list().id == other.id; }));
    clock.advance(2);
    shown.grab();
    const QTransform turn = QTransform().rotate(1.5);
    shown.scene.page()->setTransform(turn);
    const QImage turned = shown.grab();
    for (const WishItem &gift : other.items)
        EXPECT_TRUE(shown.scene.gift(gift.id)->showsLookPaintedAhead()) << gift.title.toStdString();

    Shown fresh(sheetContext(), window);
    fresh.scene.page()->setTransform(turn);
    const QImage painted = fresh.grab();
    const auto differing = [&](const QImage &image) {
        int differ = 0, pixels = 0;
        for (const WishItem &gift : other.items) {
            const QRect around = fresh.scene.gift(gift.id)->sceneBoundingRect().toAlignedRect() & image.rect();
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x, ++pixels)
                    differ += Renders::distance(image.pixelColor(x, y), painted.pixelColor(x, y)) > 48;
        }
        return double(differ) / std::max(1, pixels);
    };
    EXPECT_LT(differing(turned), 0.03) << "the kept looks lie where the turned gifts are";

    // Painted on the looks' threads at whole pixels, as a switch's looks are: within a fraction of a pixel.
    scheduler->advance(GiftItem::rescaleDelay);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return differing(shown.grab()) < 0.015; })) << differing(shown.grab());
    for (const WishItem &gift : other.items)
        EXPECT_TRUE(shown.scene.gift(gift.id)->showsLookPaintedAhead()) << gift.title.toStdString();
}

// A list whose pictures are not in the folder (a synced list before them, pictures lost): its gifts'
// looks are painted ahead all the same, not one by one at the first paint, and once the pictures are
// found missing the sheet counts as whole without painting them again.
TEST_F(SheetSwitch, AListWithoutItsPicturesIsPaintedAheadAndEndsWhole)
{
    WishList bare = other;
    bare.id = ModelSamples::uuid("00000000-0000-4000-8000-000000000003");
    for (std::size_t i = 0; i < bare.items.size(); ++i)
        bare.items[i].imageFile = QStringLiteral("absente-%1.png").arg(i);
    storage->files().save(bare);
    open(sampleList());
    Shown shown(sheetContext(), window);

    keeper->openList(bare.id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->list().id == bare.id; }));
    clock.advance(2);
    shown.grab();
    for (const WishItem &gift : bare.items)
        EXPECT_TRUE(shown.scene.gift(gift.id)->showsLookPaintedAhead()) << gift.title.toStdString();
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        shown.grab();
        return shown.scene.showsEveryGift();
    }));
    for (const WishItem &gift : bare.items)
        EXPECT_TRUE(shown.scene.gift(gift.id)->showsLookPaintedAhead()) << gift.title.toStdString();
}

} // namespace
