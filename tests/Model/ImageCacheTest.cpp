#include "Model/ImageCache.h"

#include "HeldReads.h"
#include "StorageFixture.h"

#include <functional>
#include <sys/resource.h>
#include <thread>

namespace {

class ImageCache_ : public StorageFixture {
protected:
    QString folder;
    std::unique_ptr<ImageCache> cache;

    void SetUp() override
    {
        folder = root.path() + "/travail/Découpages";
        QDir().mkpath(folder);
        cache = std::make_unique<ImageCache>(ImageCache::Parts{.imagesFolder = [this] { return folder; }, .read = {}});
    }

    // The whole picture as an export reads it, its reading done here rather than on a worker: from the
    // cache, else read and handed back (a failure records the name).
    std::optional<QImage> image(const QString &name)
    {
        if (cache->contains(name))
            return cache->held(name);
        if (cache->missing().contains(name))
            return std::nullopt;
        const QImage read = cache->fullReader(name)();
        cache->insertRead(name, read);
        if (read.isNull())
            return std::nullopt;
        return read;
    }

    // A preview as the library's rows ask for one, its reading done here rather than on a worker: from
    // the cache, else read and handed back (a failure records the name), never for a size of 0.
    std::optional<QImage> thumbnail(const QString &name, int maxPixels)
    {
        if (maxPixels <= 0)
            return std::nullopt;
        if (std::optional<QImage> cached = cache->cachedThumbnail(name, maxPixels))
            return cached;
        if (cache->missing().contains(name))
            return std::nullopt;
        QImage image = cache->thumbnailReader(name, maxPixels)();
        cache->insertThumbnail(name, maxPixels, image);
        if (image.isNull())
            return std::nullopt;
        return image;
    }
};

} // namespace

TEST_F(ImageCache_, AFullPictureIsDecodedOnceAndCached)
{
    write(folder + "/A.png", png(40, 20, Qt::blue));
    const auto first = image("A.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(40, 20));
    EXPECT_EQ(first->pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_TRUE(cache->contains("A.png"));

    QFile::remove(folder + "/A.png"); // names never change content: no need to look again
    const auto again = image("A.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
}

TEST_F(ImageCache_, AMissingNameIsRememberedUntilForgotten)
{
    EXPECT_FALSE(image("B.png"));
    EXPECT_TRUE(cache->missing().contains("B.png"));
    write(folder + "/B.png", png());
    EXPECT_FALSE(image("B.png"));
    EXPECT_FALSE(thumbnail("B.png", 160));
    cache->forgetMissing();
    EXPECT_TRUE(image("B.png"));
    EXPECT_TRUE(cache->missing().isEmpty());

    write(folder + "/C.png", "pas une image");
    EXPECT_FALSE(image("C.png"));
    EXPECT_TRUE(cache->missing().contains("C.png"));
}

TEST_F(ImageCache_, AFailedPreviewMarksThePlainName)
{
    EXPECT_FALSE(thumbnail("D.png", 160));
    EXPECT_EQ(cache->missing(), QSet<QString>{"D.png"});
    write(folder + "/D.png", png());
    EXPECT_FALSE(image("D.png"));
    EXPECT_FALSE(thumbnail("D.png", 320));
}

TEST_F(ImageCache_, PreviewsHaveTheirOwnKeysAndNeverGrow)
{
    write(folder + "/E.png", png(400, 200));
    write(folder + "/F.png", png(100, 50));
    const auto small = thumbnail("E.png", 160);
    const auto large = thumbnail("E.png", 320);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->size(), QSize(160, 80));
    EXPECT_EQ(large->size(), QSize(320, 160));
    EXPECT_TRUE(cache->contains("E.png#160"));
    EXPECT_TRUE(cache->contains("E.png#320"));
    EXPECT_FALSE(cache->contains("E.png"));

    const auto unchanged = thumbnail("F.png", 160);
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->size(), QSize(100, 50));
    EXPECT_EQ(unchanged->devicePixelRatio(), 1.0);
    EXPECT_FALSE(thumbnail("F.png", 0));
    EXPECT_TRUE(cache->missing().isEmpty());

    // Served from the cache afterwards, and the full picture is still its own entry.
    QFile::remove(folder + "/E.png");
    EXPECT_TRUE(thumbnail("E.png", 160));
    EXPECT_FALSE(image("E.png"));
}

TEST_F(ImageCache_, CostsCountFourBytesForTheLargerArea)
{
    QImage picture(2000, 1000, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(4); // 500 x 250 points
    EXPECT_EQ(ImageCache::cost(picture), 8000000);
    QImage dense(10, 10, QImage::Format_ARGB32);
    dense.setDevicePixelRatio(0.5); // 20 x 20 points: the point area wins
    EXPECT_EQ(ImageCache::cost(dense), 1600);
    EXPECT_EQ(ImageCache::cost(QImage()), 0);
}

TEST_F(ImageCache_, AFreshPictureReplacesAFailure)
{
    EXPECT_FALSE(image("G.png"));
    QImage fresh(6, 6, QImage::Format_ARGB32);
    fresh.fill(Qt::green);
    cache->insert("G.png", fresh);
    EXPECT_FALSE(cache->missing().contains("G.png"));
    const auto shown = image("G.png");
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, fresh);
}

TEST_F(ImageCache_, APictureOverTheCostLimitIsNotKept)
{
    // 100 x 100 pixels standing for 20000 x 20000 points: far over 300 MiB.
    QImage huge(100, 100, QImage::Format_ARGB32);
    huge.fill(Qt::yellow);
    huge.setDevicePixelRatio(0.005);
    ASSERT_GT(ImageCache::cost(huge), ImageCache::costLimit);
    cache->insert("H.png", huge);
    EXPECT_FALSE(cache->contains("H.png"));
    EXPECT_EQ(huge.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_FALSE(image("H.png")); // not on disk either
}

TEST_F(ImageCache_, UnsafeNamesNeverReadOutsideThePicturesFolder)
{
    // Real pictures placed where each unsafe name would lead.
    const QString outside = root.path() + "/dehors.png";
    write(outside, png());
    write(root.path() + "/travail/x.png", png());
    write(folder + "/a/b.png", png());
    write(folder + "/.x.png", png());
    ASSERT_TRUE(QFile::link(outside, folder + "/lien.png"));
    for (const QString &name : {QString("../x.png"), outside, QString("a/b.png"), QString(".."),
                                QString(".x.png"), QString(""), QString("lien.png")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(image(name));
        EXPECT_FALSE(thumbnail(name, 160));
    }
}

TEST_F(ImageCache_, TheFolderIsAskedAtEachRead)
{
    write(folder + "/I.png", png());
    const QString first = folder;
    folder = root.path() + "/ailleurs";
    EXPECT_FALSE(image("I.png"));
    folder = first;
    cache->forgetMissing();
    EXPECT_TRUE(image("I.png"));
}

TEST_F(ImageCache_, ANameBeginningWithAColonIsReadFromThePicturesFolder)
{
    // QDir::filePath would take ":…" for a Qt resource and leave the folder out.
    write(folder + "/:deux-points.png", png(6, 3, Qt::green));
    const auto read = image(":deux-points.png");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), QSize(6, 3));
}

TEST_F(ImageCache_, NothingIsShownThroughALinkedPicturesFolder)
{
    const QString mine = root.path() + "/mes-photos";
    write(mine + "/A.png", png(40, 20, Qt::blue));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(mine, folder));
    EXPECT_FALSE(image("A.png"));
    cache->forgetMissing();
    EXPECT_FALSE(thumbnail("A.png", 160));
}

TEST_F(ImageCache_, APreviewReadOnAnotherThreadIsHandedBackIntoTheCache)
{
    write(folder + "/E.png", png(400, 100, Qt::red));
    std::function<QImage()> readE = cache->thumbnailReader("E.png", 160);
    std::function<QImage()> readEscape = cache->thumbnailReader("../E.png", 160);
    folder = root.path() + "/ailleurs"; // the reader keeps the folder it was made with
    QImage e, escaped;
    std::thread worker([&] {
        e = readE();
        escaped = readEscape();
    });
    worker.join();
    EXPECT_EQ(e.size(), QSize(160, 40));
    EXPECT_TRUE(escaped.isNull());

    EXPECT_FALSE(cache->cachedThumbnail("E.png", 160));
    cache->insertThumbnail("E.png", 160, e);
    ASSERT_TRUE(cache->cachedThumbnail("E.png", 160));
    EXPECT_EQ(thumbnail("E.png", 160)->size(), QSize(160, 40));
    cache->insertThumbnail("F.png", 160, QImage());
    EXPECT_TRUE(cache->missing().contains("F.png"));
}

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

WishItem giftOf(const QString &picture, double width, double aspect)
{
    WishItem gift;
    gift.imageFile = picture;
    gift.width = width;
    gift.imageAspect = aspect;
    return gift;
}

class ImageCacheAsking : public ImageCache_ {
protected:
    HeldReads reads;

    void SetUp() override
    {
        ImageCache_::SetUp();
        cache = std::make_unique<ImageCache>(
            ImageCache::Parts{.imagesFolder = [this] { return folder; }, .read = reads.read()});
    }
};

} // namespace

// A gift's picture is read at most at the size the sheet shows it at its largest, never enlarged, and in
// the formats the smooth scaler works in (premultiplied when it has transparency).
TEST_F(ImageCache_, AGiftsPictureIsReadAtItsShownSizeInTheScalersFormat)
{
    QImage photo(1400, 1050, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 60));
    write(folder + "/photo.jpg", encoded(photo, "JPEG"));
    QImage cut(900, 700, QImage::Format_ARGB32);
    cut.fill(QColor(200, 40, 40, 255));
    cut.setPixelColor(0, 0, Qt::transparent);
    write(folder + "/cut.png", encoded(cut, "PNG"));
    struct Case {
        const char *what;
        QString name;
        double width, aspect, scale;
        QSize size;
        QImage::Format format;
    };
    const Case cases[] = {
        {"a photograph at s = 1", "photo.jpg", 200, 4.0 / 3, 1, {200, 150}, QImage::Format_RGB32},
        {"on a screen of two pixels a point", "photo.jpg", 200, 4.0 / 3, 2, {400, 300}, QImage::Format_RGB32},
        {"larger than the picture: never enlarged", "photo.jpg", 540, 4.0 / 3, 3, {1400, 1050}, QImage::Format_RGB32},
        {"a cut-out with transparency", "cut.png", 180, 900.0 / 700, 1, {180, 140},
         QImage::Format_ARGB32_Premultiplied},
        {"a frame of another shape: stretched as shown", "cut.png", 180, 1, 1, {180, 180},
         QImage::Format_ARGB32_Premultiplied},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cache->setShownScale(c.scale);
        const QImage read = cache->imageReader(giftOf(c.name, c.width, c.aspect))();
        EXPECT_EQ(read.size(), c.size);
        EXPECT_EQ(read.format(), c.format);
    }
    EXPECT_EQ(cache->fullReader("photo.jpg")().size(), QSize(1400, 1050)) << "an export reads it whole";
}

TEST_F(ImageCacheAsking, AGiftsPictureIsAskedOnceAndTold)
{
    QImage photo(1400, 1050, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    write(folder + "/photo.jpg", encoded(photo, "JPEG"));
    QStringList arrived;
    QObject::connect(cache.get(), &ImageCache::pictureArrived, [&](const QString &name) { arrived << name; });
    const WishItem gift = giftOf("photo.jpg", 200, 4.0 / 3);
    cache->want(gift);
    cache->want(gift); // asked already
    ASSERT_EQ(reads.asked.size(), 1u);
    EXPECT_FALSE(cache->contains("photo.jpg")) << "nothing is read where it is asked";
    reads.answer();
    EXPECT_EQ(arrived, QStringList{"photo.jpg"});
    EXPECT_EQ(cache->held("photo.jpg").size(), QSize(200, 150));
    EXPECT_TRUE(cache->holds(gift));
    cache->want(gift);
    EXPECT_TRUE(reads.asked.empty()) << "held at its size";

    // Shown wider: read again at the new size; the smaller copy stays meanwhile.
    const WishItem wider = giftOf("photo.jpg", 400, 4.0 / 3);
    cache->want(wider);
    ASSERT_EQ(reads.asked.size(), 1u);
    EXPECT_EQ(cache->held("photo.jpg").size(), QSize(200, 150));
    reads.answer();
    EXPECT_EQ(cache->held("photo.jpg").size(), QSize(400, 300));
    cache->want(gift); // a smaller gift of the same picture takes the larger copy
    EXPECT_TRUE(reads.asked.empty());

    // A picture that cannot be read is told too, then never asked again until forgotten.
    cache->want(giftOf("absente.jpg", 200, 1));
    reads.answer();
    EXPECT_TRUE(cache->missing().contains("absente.jpg"));
    EXPECT_EQ(arrived.last(), "absente.jpg");
    cache->want(giftOf("absente.jpg", 200, 1));
    EXPECT_TRUE(reads.asked.empty());
}

// A picture handed in by a list's arrival while a gift's own read of it was under way: the gift is told
// once its read is back, even though the cache already held that picture.
TEST_F(ImageCacheAsking, AReadFindingItsPictureHandedInMeanwhileStillTellsTheGift)
{
    QImage photo(1400, 1050, QImage::Format_RGB32);
    photo.fill(Qt::darkRed);
    write(folder + "/photo.jpg", encoded(photo, "JPEG"));
    QStringList arrived;
    QObject::connect(cache.get(), &ImageCache::pictureArrived, [&](const QString &name) { arrived << name; });
    const WishItem gift = giftOf("photo.jpg", 200, 4.0 / 3);
    cache->want(gift);
    cache->insertRead("photo.jpg", cache->imageReader(gift)());
    reads.answer();
    EXPECT_EQ(arrived, QStringList{"photo.jpg"});
    EXPECT_EQ(cache->held("photo.jpg").size(), QSize(200, 150));
}

// A picture held small whose file can no longer be read: the failure is told once and the copy held
// stays, rather than a read at each show (every step of a corner resize).
TEST_F(ImageCacheAsking, ALargerCopyThatCannotBeReadIsNotAskedAgain)
{
    QImage photo(1400, 1050, QImage::Format_RGB32);
    photo.fill(Qt::darkBlue);
    write(folder + "/photo.jpg", encoded(photo, "JPEG"));
    QStringList arrived;
    QObject::connect(cache.get(), &ImageCache::pictureArrived, [&](const QString &name) { arrived << name; });
    cache->want(giftOf("photo.jpg", 200, 4.0 / 3));
    reads.answer();
    ASSERT_TRUE(QFile::remove(folder + "/photo.jpg"));
    const WishItem wider = giftOf("photo.jpg", 400, 4.0 / 3);
    cache->want(wider);
    ASSERT_EQ(reads.asked.size(), 1u);
    reads.answer();
    EXPECT_EQ(arrived.size(), 2);
    EXPECT_EQ(cache->held("photo.jpg").size(), QSize(200, 150)) << "the smaller copy stays";
    EXPECT_TRUE(cache->missing().contains("photo.jpg"));
    cache->want(wider);
    cache->want(giftOf("photo.jpg", 420, 4.0 / 3));
    EXPECT_TRUE(reads.asked.empty());
}

TEST_F(ImageCacheAsking, AFreshCutOutIsMadeSmallerOnTheWorkersAndStaysWholeForExports)
{
    QImage fresh(1400, 1050, QImage::Format_ARGB32_Premultiplied);
    fresh.fill(QColor(10, 20, 200));
    cache->insert("frais.png", fresh); // its file is not read: the cut-out hands its picture over
    EXPECT_EQ(cache->whole("frais.png"), fresh);
    const WishItem gift = giftOf("frais.png", 200, 4.0 / 3);
    EXPECT_TRUE(cache->holds(gift));
    cache->want(gift);
    ASSERT_EQ(reads.asked.size(), 1u);
    reads.answer();
    const QImage shown = cache->held("frais.png");
    EXPECT_EQ(shown.size(), QSize(200, 150));
    EXPECT_EQ(shown.pixelColor(100, 75), QColor(10, 20, 200));
    EXPECT_TRUE(cache->whole("frais.png").isNull()) << "an export now reads the file";
}

// The open sheet's pictures are kept whatever the cost; the others go past the limit.
TEST_F(ImageCache_, TheOpenSheetsPicturesAreNeverPushedOutByOthers)
{
    // Pictures of a few pixels standing for very large ones: five fill the cost limit.
    const auto large = [](QColor colour) {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(colour);
        image.setDevicePixelRatio(10.0 / 4200); // 4200 × 4200 points: about 67 MiB each
        return image;
    };
    ASSERT_GT(ImageCache::cost(large(Qt::red)) * 5, ImageCache::costLimit);
    QSet<QString> sheet;
    for (int i = 0; i < 6; ++i)
        sheet << QStringLiteral("feuille-%1.png").arg(i);
    cache->keep(sheet);
    for (const QString &name : sheet)
        cache->insert(name, large(Qt::green));
    for (int i = 0; i < 12; ++i)
        cache->insert(QStringLiteral("autre-%1.png").arg(i), large(Qt::blue));
    for (const QString &name : sheet)
        EXPECT_TRUE(cache->contains(name)) << name.toStdString();
    EXPECT_FALSE(cache->contains("autre-0.png"));
    EXPECT_TRUE(cache->contains("autre-11.png"));

    // Another list opened: the former sheet's pictures may go, the new one's stay.
    cache->keep({"autre-11.png"});
    for (int i = 0; i < 12; ++i)
        cache->insert(QStringLiteral("encore-%1.png").arg(i), large(Qt::yellow));
    EXPECT_FALSE(cache->contains("feuille-0.png"));
    EXPECT_TRUE(cache->contains("autre-11.png"));
}

// Every decode of a stored picture on the GUI thread is counted (the rule is that none happens); one on
// another thread is not.
TEST_F(ImageCache_, ADecodeOnTheGuiThreadIsCounted)
{
    write(folder + "/A.png", png(40, 20, Qt::blue));
    const auto reader = cache->fullReader("A.png");
    const int before = ImageCache::decodesOnGuiThread();
    std::thread worker([&] { EXPECT_FALSE(reader().isNull()); });
    worker.join();
    EXPECT_EQ(ImageCache::decodesOnGuiThread(), before);
    EXPECT_FALSE(reader().isNull());
    EXPECT_EQ(ImageCache::decodesOnGuiThread(), before + 1);
}

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// A picture of the folder comes from anywhere a synced folder does: 101 bytes of PNG whose text chunk
// announces a gigabyte cost none of it to read (libpng makes room for a chunk before reading it), and
// the text of a picture that reads is left out without changing it.
TEST_F(ImageCache_, APicturesTextCostsNothingToRead)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    const QByteArray header = QByteArray::fromHex("0000000d49484452000000010000000108000000003a7e9b55");
    bytes += header + QByteArray::fromHex("3b9aca00") + "tEXtComment" + QByteArray(1, '\0') + "hello";
    bytes += QByteArray(101 - bytes.size(), '\0');
    write(folder + "/texte.png", bytes);
    QImage texted(40, 20, QImage::Format_RGB32);
    texted.fill(Qt::blue);
    texted.setText(QStringLiteral("Comment"), QString(5000, QChar(u'x')));
    texted.save(folder + "/bleu.png");
    const long before = peakKilobytes();
    EXPECT_FALSE(image(QStringLiteral("texte.png")));
    EXPECT_TRUE(thumbnail(QStringLiteral("texte.png"), 64) == std::nullopt);
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
    const std::optional<QImage> blue = image(QStringLiteral("bleu.png"));
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->size(), QSize(40, 20));
    EXPECT_EQ(blue->pixelColor(10, 10), QColor(Qt::blue));
}
