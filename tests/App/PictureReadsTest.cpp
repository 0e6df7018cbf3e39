// The rule on the whole application: no picture is decoded on the GUI thread. Launched on a list whose
// pictures are on disk and were never read, switched to another such list and back, given new gifts by
// another machine and copied as an image; each step waits until the sheet shows every gift.
#include "../Model/ModelSamples.h"
#include "App/Commands.h"
#include "App/SheetApp.h"
#include "LaunchedFixture.h"
#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Sheet/SheetScene.h"

#include <QBuffer>
#include <QDateTime>
#include <QGraphicsObject>
#include <QMimeData>

namespace {

QByteArray photoBytes(QColor colour)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A list of gifts whose photographs are stored, named from prefix.
WishList pictured(Storage &storage, const QString &title, int gifts, int first)
{
    WishList list = WishList::makeNew();
    list.title = title;
    for (int i = 0; i < gifts; ++i) {
        WishItem gift = ModelSamples::gift(
            QStringLiteral("00000000-0000-4000-8000-0000000002%1").arg(first + i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
            QStringLiteral("Jouet %1").arg(first + i));
        gift.imageFile = storage.saveImage(photoBytes(QColor::fromHsv((first + i) * 40 % 360, 200, 200)),
                                           QStringLiteral("jpg"));
        gift.imageAspect = 4.0 / 3;
        gift.center = {100.0 + 90 * i, 200.0 + 60 * i};
        list.items.push_back(gift);
    }
    storage.files().save(list);
    return list;
}

} // namespace

TEST_F(Launched, NoPictureIsDecodedOnTheGuiThread)
{
    services = std::make_unique<Services>();
    Storage &storage = services->storage();
    const WishList first = pictured(storage, QStringLiteral("Première"), 3, 0);
    const WishList other = pictured(storage, QStringLiteral("Autre"), 4, 10);
    const int before = ImageCache::decodesOnGuiThread();
    startOn(first.id);
    ASSERT_FALSE(HasFatalFailure());
    SheetScene &scene = app->sheet().scene();
    const auto shows = [&](const QUuid &id) {
        return TestSupport::waitUntil(
            [&] { return store().list().id == id && store().busyCount() == 0 && scene.showsEveryGift(); });
    };
    ASSERT_TRUE(shows(first.id)) << "launched";
    keeper().openList(other.id);
    ASSERT_TRUE(shows(other.id)) << "switched";
    keeper().openList(first.id);
    ASSERT_TRUE(shows(first.id)) << "switched back";

    // Another machine adds two gifts with their pictures.
    WishList grown = first;
    const WishList added = pictured(storage, QStringLiteral("Ailleurs"), 2, 20);
    grown.items.insert(grown.items.end(), added.items.begin(), added.items.end());
    storage.files().flush();
    QFile file(storage.folders().listPath(first.id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ListCoding::encode(grown));
    file.close();
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    keeper().syncFromDisk();
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return store().list().items.size() == 5 && store().busyCount() == 0 && scene.showsEveryGift();
    })) << "taken in";

    QGuiApplication::clipboard()->clear();
    app->commands().copyListImage();
    ASSERT_TRUE(TestSupport::waitUntil([] {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasImage();
    })) << "copied";

    EXPECT_EQ(ImageCache::decodesOnGuiThread(), before);
}

// Launched on a list of photographs, the sheet's gifts appear with their looks painted on the workers:
// when the sheet first shows every gift, none was painted on the GUI thread.
TEST_F(Launched, LaunchShowsEveryGiftWithItsLookPaintedAhead)
{
    services = std::make_unique<Services>();
    Storage &storage = services->storage();
    const WishList list = pictured(storage, QStringLiteral("Photos"), 6, 30);
    startOn(list.id);
    ASSERT_FALSE(HasFatalFailure());
    SheetScene &scene = app->sheet().scene();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return scene.showsEveryGift(); }));
    for (const WishItem &item : list.items)
        EXPECT_TRUE(scene.gift(item.id)->showsLookPaintedAhead()) << item.title.toStdString();
}

// The looks painted ahead at launch are those of the sheet at rest: once its entrance rests, no gift asks
// the looks' threads for another (before, each asked one for the last turn it left, then one at rest).
TEST_F(Launched, TheEntranceComesToRestOnTheLooksPaintedAhead)
{
    services = std::make_unique<Services>();
    const WishList list = pictured(services->storage(), QStringLiteral("Photos"), 6, 50);
    startOn(list.id);
    ASSERT_FALSE(HasFatalFailure());
    SheetScene &scene = app->sheet().scene();
    const QGraphicsObject *page = scene.page();
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return scene.showsEveryGift() && page->transform().isIdentity() && page->opacity() == 1;
    })) << "the sheet at rest";
    QTest::qWait(40); // the frame at rest painted
    const auto asked = [&] {
        quint64 sum = 0;
        for (const WishItem &item : list.items)
            sum += scene.gift(item.id)->looksAskedAfterTurns();
        return sum;
    };
    const quint64 atRest = asked();
    QTest::qWait(3 * int(GiftItem::rescaleDelay.count()));
    EXPECT_EQ(asked(), atRest);
    for (const WishItem &item : list.items)
        EXPECT_TRUE(scene.gift(item.id)->showsLookPaintedAhead()) << item.title.toStdString();
}

// Another machine adds a picture to the folder (for a list of its own): the look that sees the pictures
// change reads again only those that were missing, and no gift of the sheet, its picture the same, has its
// look painted again on the GUI thread.
TEST_F(Launched, APictureAddedElsewhereRepaintsNoGift)
{
    services = std::make_unique<Services>();
    Storage &storage = services->storage();
    const WishList list = pictured(storage, QStringLiteral("Photos"), 4, 40);
    startOn(list.id);
    ASSERT_FALSE(HasFatalFailure());
    SheetScene &scene = app->sheet().scene();
    const QGraphicsObject *page = scene.page();
    const auto looksAhead = [&] {
        return std::all_of(list.items.begin(), list.items.end(), [&](const WishItem &item) {
            return scene.gift(item.id) && scene.gift(item.id)->showsLookPaintedAhead();
        });
    };
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return store().busyCount() == 0 && scene.showsEveryGift() && page->transform().isIdentity()
            && page->opacity() == 1 && looksAhead();
    })) << "the sheet at rest, its looks painted on the workers";
    QTest::qWait(2 * int(GiftItem::rescaleDelay.count())); // the looks for the sheet at rest taken

    QFile picture(QDir(storage.folders().images()).filePath(QStringLiteral("ailleurs.jpg")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(photoBytes(Qt::darkGreen));
    picture.close();
    keeper().syncFromDisk();
    QTest::qWait(100); // a frame, were the gifts to be painted again
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store().busyCount() == 0; }));
    EXPECT_TRUE(looksAhead());
}
