/*
 * Saves pictures through a storage on a temporary folder and compares the names returned, the
 * files on disk and the count the storage keeps. A failed save must throw and leave that count
 * alone. The last test saves from several threads while the working folder moves, and looks at the
 * results only once every thread is joined.
 */
#include "StorageFixture.h"
#include "StorageProbe.h"

#include <QRegularExpression>
#include <atomic>
#include <set>
#include <thread>

namespace {

using StorageImage = StorageFixture;

// Upper-case hex digits only: a name with a lower-case id does not match.
const QRegularExpression
    pictureName(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(png|jpg)$"));

} // namespace

TEST_F(StorageImage, EachSaveMakesANewNameAndRaisesTheCount)
{
    // Written before the storage exists, so creation counts it: 1 here, then 4 after the three
    // saves.
    write(images() + "/ANCIENNE.png", png());
    auto storage = make();
    ASSERT_EQ(StorageProbe::knownImageCount(*storage), 1);
    const QByteArray bytes = png();
    const QString a = storage->saveImage(bytes, "png");
    const QString b = storage->saveImage(bytes, "png");
    const QString c = storage->saveImage("jpeg bytes", "jpg");
    EXPECT_NE(a, b);
    for (const QString &name : {a, b, c})
        EXPECT_TRUE(pictureName.match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(read(images() + '/' + a), bytes);
    EXPECT_EQ(read(images() + '/' + b), bytes);
    EXPECT_EQ(read(images() + '/' + c), "jpeg bytes");
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), 4);
    EXPECT_EQ(StorageProbe::countImages(*storage), 4);
    EXPECT_EQ(tree(images()).size(), 4); // no temporary left behind
}

TEST_F(StorageImage, AMissingImagesFolderThrowsAndKeepsTheCount)
{
    auto storage = make();
    // Creation makes this folder, so it can only go missing afterwards.
    QDir(images()).removeRecursively();
    EXPECT_THROW(storage->saveImage(png(), "png"), Storage::WriteError);
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), 0);
    EXPECT_FALSE(FileSystem::exists(images())); // not created here
    try {
        storage->saveImage(png(), "png");
    } catch (const std::runtime_error &error) {
        EXPECT_STRNE(error.what(), "");
    }
}

TEST_F(StorageImage, AnExtensionCannotLeaveTheFolder)
{
    auto storage = make();
    // Appended as it stands, the first would lead from the new picture's name up two levels to a
    // file "x" in the local folder, hence the search for "x" below.
    for (const QString &extension : {QString("png/../../x"), QString()})
        EXPECT_THROW(storage->saveImage(png(), extension), Storage::WriteError);
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), 0);
    EXPECT_TRUE(tree(local()).filter("x").isEmpty());
}

TEST_F(StorageImage, SavesFromManyThreadsWhileTheFolderMoves)
{
    auto storage = make();
    const QString other = root.path() + "/nuage";
    QDir().mkpath(other + "/Découpages");
    constexpr int threads = 6, perThread = 15;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<QString> names[threads];

    // The GUI thread's part: switching the working folder back and forth.
    std::thread mover([&] {
        bool away = false;
        while (!done.load()) {
            away = !away;
            StorageProbe::setWorkingFolder(*storage, away ? other : local(), away);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                try {
                    // Each thread fills its own vector, so no lock is needed. The bytes differ for
                    // every save because i stays below 100: thread 2, save 7 writes "207".
                    names[t].push_back(storage->saveImage(QByteArray::number(t * 100 + i), "png"));
                } catch (const Storage::WriteError &) {
                    failures.fetch_add(1);
                }
            }
        });
    }
    for (auto &w : workers)
        w.join();
    // Set only after the workers are joined, so the folder keeps moving for as long as saves run.
    done = true;
    mover.join();

    EXPECT_EQ(failures.load(), 0);
    std::set<QString> unique;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            const QString &name = names[t][size_t(i)];
            unique.insert(name);
            const QByteArray expected = QByteArray::number(t * 100 + i);
            const QByteArray here = read(images() + '/' + name);
            const QByteArray there = read(other + "/Découpages/" + name);
            // Exactly one folder must hold the picture: a save that meets a move may land in
            // either, but not in both or neither.
            EXPECT_TRUE((here == expected) != (there == expected)) << name.toStdString();
        }
    }
    EXPECT_EQ(unique.size(), size_t(threads * perThread));
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), threads * perThread);
    // 6 × 15 = 90 files over both folders. Hidden files are listed too, so a leftover temporary
    // would raise the sum.
    EXPECT_EQ(tree(images()).size() + tree(other + "/Découpages").size(), size_t(threads * perThread));
}
