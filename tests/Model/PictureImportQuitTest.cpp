// What the quit keeps of the pictures under way: it waits for what is decoded and cut on this machine and
// places it, keeps what it cannot wait for as the rough rectangle, and leaves the network alone.
#include "StoreImportFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QMetaObject>
#include <QMimeData>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<QMimeData> pastedPicture(int width, int height)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/png"), pictureBytes(width, height));
    return data;
}

std::unique_ptr<QMimeData> pastedLink()
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("https://shop.example/robot"));
    return data;
}

bool journaled(const std::vector<QString> &journal, const QString &line)
{
    return std::find(journal.begin(), journal.end(), line) != journal.end();
}

// The gifts added to the sample list's three, with their pictures in the storage.
void expectKept(const WishList &list, const QString &images, std::size_t added)
{
    ASSERT_EQ(list.items.size(), 3 + added);
    for (std::size_t i = 3; i < list.items.size(); ++i) {
        EXPECT_GE(list.items[i].cutPolygon.size(), 3u);
        EXPECT_FALSE(QImage(QDir(images).filePath(list.items[i].imageFile)).isNull()) << i;
    }
}

} // namespace

// Files waiting for their turn are cut at once; a web address still being fetched holds nothing up (the
// wait would otherwise last its whole limit), and still comes should the application go on.
TEST_F(StoreImportCutting, TheQuitPlacesWhatIsCutHereAndDoesNotWaitForTheNetwork)
{
    open(sampleList());
    ASSERT_TRUE(pictures->importFrom(pastedLink().get(), std::nullopt, {}));
    pictures->importFiles({file(QStringLiteral("ballon_rouge.png"), pictureBytes(64, 48)),
                           file(QStringLiteral("toupie.png"), pictureBytes(40, 40))},
                          std::nullopt, Hints{});

    pictures->finishAtQuit(std::chrono::minutes(1));
    keeper->saveAtQuit();
    expectKept(*onDisk(store->list().id), storage->folders().images(), 2);
    EXPECT_TRUE(journaled(journal, QStringLiteral("cadeau ajouté : ballon rouge")));
    EXPECT_TRUE(journaled(journal, QStringLiteral("cadeau ajouté : toupie")));
    EXPECT_TRUE(journaled(journal, QStringLiteral("image pas encore là en quittant : (sans nom)")));

    ASSERT_EQ(resolving.size(), 1u);
    resolving[0].done(Result{QImage(30, 30, QImage::Format_RGB32), Hints{QStringLiteral("Robot"), {}, {}}});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->busyCount() == 0; }, 10000));
    EXPECT_EQ(lastGift().title, QStringLiteral("Robot"));
}

// Pasted bytes not decoded yet, a cut-out that never answers and one that fails: each becomes a gift cut
// as the rough rectangle, saved with the list; what comes back for them later is dropped.
TEST_F(StoreImport, WhatTheQuitCannotWaitForIsKeptAsTheRoughRectangle)
{
    open(sampleList());
    ASSERT_TRUE(pictures->importFrom(pastedPicture(50, 30).get(), std::nullopt, {}));
    pictures->importFiles({file(QStringLiteral("toupie.png"), pictureBytes(40, 40)),
                           file(QStringLiteral("luge.png"), pictureBytes(60, 20))},
                          std::nullopt, Hints{});
    advance(350);
    ASSERT_EQ(cuts.size(), 2u);
    QMetaObject::invokeMethod(
        pictures.get(),
        [done = cuts[1].done] {
            done(CutoutMaker::Failure{CutoutMaker::Failure::Kind::encoding, {}, 0});
        },
        Qt::QueuedConnection);

    pictures->finishAtQuit(std::chrono::milliseconds(100));
    keeper->saveAtQuit();
    const WishList saved = *onDisk(store->list().id);
    expectKept(saved, storage->folders().images(), 3);
    std::vector<double> aspects;
    for (std::size_t i = 3; i < saved.items.size(); ++i)
        aspects.push_back(saved.items[i].imageAspect);
    std::sort(aspects.begin(), aspects.end());
    EXPECT_EQ(aspects, (std::vector<double>{1, 50.0 / 30.0, 3}));
    for (const char *title : {"(sans nom)", "toupie", "luge"})
        EXPECT_TRUE(journaled(journal, QStringLiteral("image gardée sans découpage en quittant : ") + title))
            << title;

    cuts[0].done(prepared(QStringLiteral("tard.png")));
    resolving[0].done(Result{QImage(50, 30, QImage::Format_RGB32), Hints{}});
    EXPECT_EQ(store->list().items.size(), saved.items.size());
    EXPECT_EQ(store->busyCount(), 0);
}

// A forced end, from its own thread: the list it puts in safety gets a gift for each picture under way for
// that list, another list none.
TEST_F(StoreImport, AForcedEndPutsThePicturesUnderWayOnTheirList)
{
    open(sampleList());
    ASSERT_TRUE(pictures->importFrom(pastedPicture(50, 30).get(), std::nullopt, {}));
    pictures->importFiles({file(QStringLiteral("toupie.png"), pictureBytes(40, 40))}, Point{200, 300},
                          Hints{});
    const std::function<void(WishList &)> keep = pictures->keptAtForcedEnd();

    WishList list = store->list();
    WishList other = WishList::makeNew();
    std::thread([&] {
        keep(list);
        keep(other);
    }).join();
    expectKept(list, storage->folders().images(), 2);
    EXPECT_EQ(list.items[4].title, QStringLiteral("toupie"));
    EXPECT_EQ(list.items[4].center, (Point{200, 300}));
    EXPECT_TRUE(other.items.empty());
}
