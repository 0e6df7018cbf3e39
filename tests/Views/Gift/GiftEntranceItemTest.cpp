// A new gift's item: it takes no hits during its entrance, which runs on the scheduler and stops
// quietly when the gift goes.
#include "../SheetBoard.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct FreshGift : SheetBoard {
    QTemporaryDir files;

    void addImportParts(PictureImport::Parts &parts) override
    {
        // The cut-out at once: a square picture cut along its whole frame.
        parts.cutOut = [](const QImage &picture, QObject *, std::function<void(const CutoutMaker::Outcome &)> done) {
            CutoutMaker::Prepared prepared;
            prepared.fileName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
            prepared.image = picture;
            prepared.aspect = 1;
            prepared.polygon = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            done(prepared);
        };
    }

    // Imports a picture and lets it arrive: the new gift is fresh and its item just made.
    QUuid addGift()
    {
        QImage picture(40, 40, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        const QString path = files.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png");
        EXPECT_TRUE(picture.save(path));
        pictures->importFiles({QUrl::fromLocalFile(path)}, Point{300, 300}, {});
        advance(0);
        EXPECT_FALSE(store->sheet().freshIDs().isEmpty());
        return store->list().items.back().id;
    }

    // The entrance's length for that gift.
    int entranceMs(const QUuid &id)
    {
        const WishItem &item = stored(id);
        const double perimeter = 2 * (item.width + item.width / item.imageAspect);
        return int(std::ceil(GiftEntrance::totalSeconds(GiftEntrance::cutSeconds(perimeter)) * 1000));
    }
};

TEST_F(FreshGift, IgnoresThePointerUntilTapedThenSettles)
{
    start(sampleList());
    const QImage before = grab();
    const QUuid id = addGift();
    GiftItem &item = gift(id);
    EXPECT_FALSE(item.takesHits());
    const QPoint at = centreOf(item);
    clock.advance(0.5);
    EXPECT_EQ(grab().pixelColor(at), before.pixelColor(at)); // not arrived yet: unseen
    click(at);
    EXPECT_EQ(store->sheet().selection(), std::nullopt);
    EXPECT_EQ(scene->mouseGrabberItem(), nullptr);
    const Point centre = stored(id).center;
    drag(at, at + QPoint(60, 0));
    EXPECT_EQ(stored(id).center, centre);
    EXPECT_EQ(undo.count(), 1); // only its arrival

    const int total = entranceMs(id);
    advance(total - 501);
    EXPECT_FALSE(item.takesHits());
    advance(2);
    EXPECT_TRUE(item.takesHits()); // taped, still fresh for half a second
    EXPECT_TRUE(store->sheet().freshIDs().contains(id));
    advance(500);
    EXPECT_FALSE(store->sheet().freshIDs().contains(id));
    EXPECT_EQ(count(SheetSound::rustle), 1);
    EXPECT_EQ(count(SheetSound::pop), 1);
    EXPECT_GE(count(SheetSound::snip), 5);
    clock.advance(2);
    const QColor shown = grab().pixelColor(centreOf(item)); // the dark green picture, under its grain
    EXPECT_TRUE(shown.green() > 100 && shown.red() < 40 && shown.blue() < 40) << shown.name().toStdString();
    click(centreOf(item));
    EXPECT_EQ(store->sheet().selection(), id);
}

TEST_F(FreshGift, UndoneMidCutGoesQuietly)
{
    start(sampleList());
    const QUuid id = addGift();
    advance(700);
    const int snips = count(SheetSound::snip);
    EXPECT_GT(snips, 0);
    undo.undo(); // the gift leaves the list: its entrance stops at once, while it fades out
    const std::size_t heard = played.size();
    advance(5000);
    EXPECT_EQ(played.size(), heard);
    clock.advance(2); // faded, its item goes
    EXPECT_EQ(scene->gift(id), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->sheet().freshIDs().contains(id));
    EXPECT_EQ(count(SheetSound::pop), 0);
}

TEST_F(FreshGift, RedoneWhileFadingOutComesBackWhole)
{
    start(sampleList());
    const QUuid id = addGift();
    advance(700);
    GiftItem *leaving = &gift(id);
    undo.undo();
    clock.advance(0.05);
    undo.redo();
    EXPECT_EQ(scene->gift(id), leaving) << "the same item, still fading";
    clock.advance(2);
    EXPECT_TRUE(leaving->isSettled());
    EXPECT_TRUE(leaving->takesHits());
    EXPECT_DOUBLE_EQ(leaving->opacity(), 1);
    const std::size_t heard = played.size();
    advance(5000);
    EXPECT_EQ(played.size(), heard);
}

TEST_F(FreshGift, AGiftShownWhenNotFreshNeverEnters)
{
    start(sampleList());
    EXPECT_TRUE(gift(giftA()).isSettled());
    advance(5000);
    clock.advance(5);
    EXPECT_TRUE(played.empty());
}

} // namespace
