// A gift whose picture is not read yet, on the real sheet: it shows its piece at once, asks the
// workers, and fills in once the picture is back; nothing is read, nor its look painted, on the GUI thread.
#include "../../Model/HeldReads.h"
#include "../../Drawing/Renders.h"
#include "../SheetBoard.h"
#include "TestSupport.h"

#include <QDir>

namespace {

struct GiftPicture : SheetBoard {
    HeldReads reads;
    std::unique_ptr<ImageCache> pictures; // its reads held until answered

    // The launch reads as the application reads, on workers.
    void addParts(ListKeeper::Parts &parts) override { parts.readPictures = PictureReading::onWorkers(workers.get()); }

    // As SheetBoard::start, the sheet's pictures read through reads.
    void startWaiting(const WishList &list)
    {
        open(list);
        pictures = std::make_unique<ImageCache>(ImageCache::Parts{
            .imagesFolder = [this] { return storage->folders().images(); }, .read = reads.read()});
        context = std::make_unique<SheetContext>(SheetContext{
            .store = *store, .sheet = store->sheet(), .images = *pictures, .scheduler = *scheduler, .clock = clock,
            .looks = *looks});
        scene = std::make_unique<SheetScene>(*context);
        view = std::make_unique<RootView>(*scene, *context, windowRef);
        view->setFixedSize(content);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        clock.advance(2);
    }

    void TearDown() override
    {
        restart();
        pictures.reset();
        SheetBoard::TearDown();
    }

    void savePicture(const QString &name, QColor colour)
    {
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(colour);
        QDir().mkpath(storage->folders().images());
        ASSERT_TRUE(picture.save(QDir(storage->folders().images()).filePath(name), "JPEG"));
    }
};

bool bluish(const QColor &c)
{
    return c.blue() > 150 && c.red() < 80 && c.green() < 80;
}

} // namespace

TEST_F(GiftPicture, APieceShowsAtOnceAndFillsInOnceItsPictureIsRead)
{
    WishList list = sampleList();
    list.items = {list.items[1]};
    list.items[0].imageFile = QStringLiteral("photo.jpg");
    list.items[0].imageAspect = 4.0 / 3;
    savePicture(list.items[0].imageFile, QColor(20, 40, 210));
    const int decodedBefore = ImageCache::decodesOnGuiThread();
    startWaiting(list);

    GiftItem &b = gift(giftB());
    const QPoint centre = centreOf(b);
    const QImage waiting = grab();
    EXPECT_FALSE(bluish(Renders::meanAround(waiting, centre.x(), centre.y())));
    EXPECT_GT(Renders::meanAround(waiting, centre.x(), centre.y()).lightness(), 150) << "the piece's paper ground";
    EXPECT_FALSE(scene->showsEveryGift());
    ASSERT_EQ(reads.asked.size(), 1u) << "the workers are asked once";

    // Its look with the picture is painted on the looks' threads, the piece shown meanwhile.
    reads.answer();
    EXPECT_FALSE(scene->showsEveryGift());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return bluish(Renders::meanAround(grab(), centre.x(), centre.y())); }))
        << Renders::meanAround(grab(), centre.x(), centre.y()).name().toStdString();
    EXPECT_TRUE(scene->showsEveryGift());
    EXPECT_TRUE(b.showsLookPaintedAhead()) << "its look was painted on the GUI thread";
    // Kept at the size the sheet shows it at its largest, not the photograph's 1200 × 900.
    EXPECT_LE(pictures->held(list.items[0].imageFile).width(), int(std::ceil(list.items[0].width * pictures->shownScale())));
    EXPECT_EQ(ImageCache::decodesOnGuiThread(), decodedBefore);
}
