#include "Model/ImageCache.h"

#include "StorageFixture.h"

#include <functional>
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
        cache = std::make_unique<ImageCache>([this] { return folder; });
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
    const auto first = cache->image("A.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(40, 20));
    EXPECT_EQ(first->pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_TRUE(cache->contains("A.png"));

    QFile::remove(folder + "/A.png"); // names never change content: no need to look again
    const auto again = cache->image("A.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
}

TEST_F(ImageCache_, AMissingNameIsRememberedUntilForgotten)
{
    EXPECT_FALSE(cache->image("B.png"));
    EXPECT_TRUE(cache->missing().contains("B.png"));
    write(folder + "/B.png", png());
    EXPECT_FALSE(cache->image("B.png"));
    EXPECT_FALSE(thumbnail("B.png", 160));
    cache->forgetMissing();
    EXPECT_TRUE(cache->image("B.png"));
    EXPECT_TRUE(cache->missing().isEmpty());

    write(folder + "/C.png", "pas une image");
    EXPECT_FALSE(cache->image("C.png"));
    EXPECT_TRUE(cache->missing().contains("C.png"));
}

TEST_F(ImageCache_, AFailedPreviewMarksThePlainName)
{
    EXPECT_FALSE(thumbnail("D.png", 160));
    EXPECT_EQ(cache->missing(), QSet<QString>{"D.png"});
    write(folder + "/D.png", png());
    EXPECT_FALSE(cache->image("D.png"));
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
    EXPECT_FALSE(cache->image("E.png"));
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
    EXPECT_FALSE(cache->image("G.png"));
    QImage fresh(6, 6, QImage::Format_ARGB32);
    fresh.fill(Qt::green);
    cache->insert("G.png", fresh);
    EXPECT_FALSE(cache->missing().contains("G.png"));
    const auto shown = cache->image("G.png");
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
    EXPECT_FALSE(cache->image("H.png")); // not on disk either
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
        EXPECT_FALSE(cache->image(name));
        EXPECT_FALSE(thumbnail(name, 160));
    }
}

TEST_F(ImageCache_, TheFolderIsAskedAtEachRead)
{
    write(folder + "/I.png", png());
    const QString first = folder;
    folder = root.path() + "/ailleurs";
    EXPECT_FALSE(cache->image("I.png"));
    folder = first;
    cache->forgetMissing();
    EXPECT_TRUE(cache->image("I.png"));
}

TEST_F(ImageCache_, ANameBeginningWithAColonIsReadFromThePicturesFolder)
{
    // QDir::filePath would take ":…" for a Qt resource and leave the folder out.
    write(folder + "/:deux-points.png", png(6, 3, Qt::green));
    const auto image = cache->image(":deux-points.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(6, 3));
}

TEST_F(ImageCache_, NothingIsShownThroughALinkedPicturesFolder)
{
    const QString mine = root.path() + "/mes-photos";
    write(mine + "/A.png", png(40, 20, Qt::blue));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(mine, folder));
    EXPECT_FALSE(cache->image("A.png"));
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
