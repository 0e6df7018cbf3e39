/*
 * Runs FolderWatcher on real temporary folders and counts its callbacks: a burst of changes must
 * end in one call after debounceMs of quiet, removed folders must be picked up again, and stop()
 * must silence it. The fixture builds the folders and the watcher; its tests change files, then
 * let settle() run the event loop before they read calls. That count only grows, so a test with
 * several stages zeroes it between them. The last test covers how CloudFolder::root() reads its
 * environment variable.
 */
#include "Platform/CloudFolder.h"
#include "Platform/FolderWatcher.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <utime.h>

namespace {

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("listes"));
        QDir(dir.path()).mkpath(QStringLiteral("Découpages"));
        // Written before the watcher exists, so this file is part of the starting state and not a
        // change to report.
        writeFile(listFile(), "{}");
        watcher = FolderWatcher::create(dir.path(), [this] {
            ++calls;
            lastCall.restart();
        });
        ASSERT_TRUE(watcher);
    }

    QString listFile() const { return dir.filePath(QStringLiteral("listes/6F1C3E52-7A44-4F0B-9D2E-1B1A2C3D4E5F.json")); }

    // The mode decides what happens to old content: WriteOnly empties the file first, ReadWrite
    // overwrites from the start without emptying, Append adds at the end. A failed open ends only
    // this helper, and the calling test goes on.
    static void writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(mode));
        f.write(bytes);
    }

    // Waits for the expected number of calls (a loaded machine may be slow), then a little more
    // so that an extra call would show.
    void settle(int expected = 1)
    {
        // With expected 0 the condition holds at once, leaving just the fixed wait below.
        TestSupport::waitUntil([&] { return calls >= expected; }, 5000);
        QTest::qWait(FolderWatcher::debounceMs + 200);
    }

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and no longer watches when the temporary folder
    // is deleted.
    std::unique_ptr<FolderWatcher> watcher;
    int calls = 0;
    QElapsedTimer lastCall;
};

} // namespace

TEST_F(FolderWatcherTest, EachKindOfChangeGivesOneCall)
{
    const QString other = dir.filePath(QStringLiteral("autre.json"));
    writeFile(other, "x");
    settle();
    calls = 0;

    // The order matters: touch needs the list file that delete removes.
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"rewrite in place", [&] { writeFile(listFile(), "{\"a\":1}", QIODevice::ReadWrite); }},
        {"append", [&] { writeFile(listFile(), "\n", QIODevice::Append); }},
        {"rename into", [&] { QFile::rename(other, dir.filePath(QStringLiteral("listes/nouvelle.json"))); }},
        {"touch", [&] { ::utime(QFile::encodeName(listFile()).constData(), nullptr); }},
        {"delete", [&] { QFile::remove(listFile()); }},
        {"picture", [&] { writeFile(dir.filePath(QStringLiteral("Découpages/A.png")), "png"); }},
    };
    for (const auto &[name, change] : changes) {
        calls = 0;
        QElapsedTimer sinceChange;
        sinceChange.start();
        change();
        settle();
        EXPECT_EQ(calls, 1) << name;
        // The difference is the delay from change to callback: 900 ms since the change and 250 ms
        // since the call give 650 ms. The 20 ms allow for timer inaccuracy.
        EXPECT_GE(sinceChange.elapsed() - lastCall.elapsed(), FolderWatcher::debounceMs - 20) << name;
    }
}

TEST_F(FolderWatcherTest, BurstIsDebouncedFromItsLastEvent)
{
    QElapsedTimer clock;
    clock.start();
    writeFile(listFile(), "1");
    QTest::qWait(200);
    writeFile(listFile(), "2");
    const qint64 second = clock.elapsed();
    settle();
    EXPECT_EQ(calls, 1);
    // Clock time of the call minus that of the second write: 1200 - 300 - 200 gives 700 ms. A
    // delay counted from the first write would come out about 200 ms too short.
    EXPECT_GE(clock.elapsed() - lastCall.elapsed() - second, FolderWatcher::debounceMs - 20);
}

TEST_F(FolderWatcherTest, RemadeListsFolderIsWatchedAgain)
{
    QDir(dir.filePath(QStringLiteral("listes"))).removeRecursively();
    QDir(dir.path()).mkdir(QStringLiteral("listes"));
    writeFile(listFile(), "{}");
    settle();
    EXPECT_EQ(calls, 1);

    // The first call could come from the folder being remade; only this later write shows that the
    // new folder itself is watched.
    calls = 0;
    writeFile(listFile(), "{\"b\":2}");
    settle();
    EXPECT_EQ(calls, 1);
}

// A sync client removes the working folder and makes it again: it is watched again.
TEST(FolderWatcher_, RemadeWorkingFolderIsWatchedAgain)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Hollyquill"));
    const QString list = folder + QStringLiteral("/listes/6F1C3E52-7A44-4F0B-9D2E-1B1A2C3D4E5F.json");
    QDir().mkpath(folder + QStringLiteral("/listes"));
    int calls = 0;
    const auto watcher = FolderWatcher::create(folder, [&] { ++calls; });
    ASSERT_TRUE(watcher);
    const auto settle = [&] {
        TestSupport::waitUntil([&] { return calls >= 1; }, 5000);
        QTest::qWait(FolderWatcher::debounceMs + 200);
    };
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    ASSERT_TRUE(QDir(folder).removeRecursively());
    settle();
    calls = 0;
    QDir().mkpath(folder + QStringLiteral("/listes"));
    write(list, "{}");
    settle();
    EXPECT_GE(calls, 1);

    for (const QByteArray &bytes : {QByteArray("{\"a\":1}"), QByteArray("{\"a\":2}")}) {
        calls = 0;
        write(list, bytes);
        settle();
        EXPECT_EQ(calls, 1);
    }
    // Changes beside the working folder are none of its business.
    calls = 0;
    write(root.filePath(QStringLiteral("voisin.txt")), "x");
    // A fixed wait, since settle() would wait for a call that must not come.
    QTest::qWait(FolderWatcher::debounceMs + 200);
    EXPECT_EQ(calls, 0);
}

TEST_F(FolderWatcherTest, StopCancelsPendingCallAndFutureEvents)
{
    writeFile(listFile(), "1");
    // Must stay shorter than debounceMs, or the call would come before stop().
    QTest::qWait(100);
    watcher->stop();
    EXPECT_FALSE(watcher->isRunning());
    writeFile(listFile(), "2");
    watcher->fire();
    settle(0);
    EXPECT_EQ(calls, 0);
}

TEST(CloudFolder, RootFollowsVariableElseNextcloud)
{
    qputenv("HOLLYQUILL_NUAGE", "/srv/nuage");
    EXPECT_EQ(CloudFolder::root(), QStringLiteral("/srv/nuage"));
    // An empty value counts as unset.
    qputenv("HOLLYQUILL_NUAGE", "");
    EXPECT_EQ(CloudFolder::root(), QDir::home().filePath(QStringLiteral("Nextcloud")));
    qunsetenv("HOLLYQUILL_NUAGE");
    EXPECT_EQ(CloudFolder::root(), QDir::home().filePath(QStringLiteral("Nextcloud")));
}
