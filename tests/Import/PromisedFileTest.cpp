/*
 * Checks that a file promised by a drag settles exactly once, and that it lands in a private
 * folder under a harmless name. A promise runs its receiver on a worker thread, and the first
 * answer or the time limit decides the outcome passed to the waiting callbacks. The tests steer
 * that race with a receiver that blocks until it gets a permit. The folder tests work on real
 * paths below XDG_RUNTIME_DIR, which must therefore be set.
 */
#include "Import/PromisedFile.h"
#include "Platform/DirectSaveReceiver.h"
#include "Platform/DropFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A receiver the test answers by hand, from its worker thread.
struct ScriptedReceiver final : PromiseReceiver {
    // Starts without a permit, so receive blocks until the test releases one. A release before the
    // start lets the worker pass straight through.
    QSemaphore go;
    // Must be filled before the permit is released, because the worker reads it without a lock
    // right after acquiring.
    std::vector<std::optional<QString>> answers;
    void receive(const QString &, const std::function<void(std::optional<QString>)> &done) override
    {
        go.acquire();
        for (const auto &answer : answers)
            done(answer);
    }
};

using Outcomes = std::vector<std::optional<QString>>;

} // namespace

TEST(PromisedFile, SettlesOnceAndWaitersKeepTheirOrder)
{
    auto receiver = std::make_shared<ScriptedReceiver>();
    receiver->answers = {QStringLiteral("/a.png"), QStringLiteral("/b.png")};
    auto promised = PromisedFile::start(receiver);
    QObject context;
    std::vector<int> order;
    Outcomes outcomes;
    // Both callbacks are registered before the permit is released, so they really wait. The
    // vectors have no lock, so the callbacks must not run on the worker thread.
    promised->value(&context, [&](const auto &file) { order.push_back(1); outcomes.push_back(file); });
    promised->value(&context, [&](const auto &file) { order.push_back(2); outcomes.push_back(file); });
    receiver->go.release();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(outcomes, (Outcomes{QStringLiteral("/a.png"), QStringLiteral("/a.png")}));

    // After settlement: at once, same outcome; a late fulfil changes nothing.
    promised->fulfill(std::nullopt);
    promised->value(&context, [&](const auto &file) { outcomes.push_back(file); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcomes.size() == 3; }));
    EXPECT_EQ(outcomes.back(), QStringLiteral("/a.png"));
}

TEST(PromisedFile, ErrorSettlesAtOnceAndTimeLimitSettlesSilence)
{
    auto failing = std::make_shared<ScriptedReceiver>();
    failing->answers = {std::nullopt};
    failing->go.release();
    auto promised = PromisedFile::start(failing);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return promised->isSettled(); }, 2000));

    auto silent = std::make_shared<ScriptedReceiver>();
    silent->answers = {QStringLiteral("/late.png")};
    // No permit has been released here, so only the time limit of 50 can settle this promise.
    auto waiting = PromisedFile::start(silent, 50);
    QObject context;
    Outcomes outcomes;
    waiting->value(&context, [&](const auto &file) { outcomes.push_back(file); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !outcomes.empty(); }, 2000));
    EXPECT_EQ(outcomes, Outcomes{std::nullopt});
    silent->go.release(); // the late file is ignored
    // A count of one means that only the test still holds the receiver. The worker is through with
    // it by then, so the next value call asks after the late answer, not before it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return silent.use_count() == 1; }));
    waiting->value(&context, [&](const auto &file) { outcomes.push_back(file); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes.back(), std::nullopt);
}

TEST(PromisedFile, EachPromiseGetsItsOwnPrivateFolder)
{
    auto a = PromisedFile::start(std::make_shared<DirectSaveReceiver>("one", QStringLiteral("../../cadeau.png")));
    auto b = PromisedFile::start(std::make_shared<DirectSaveReceiver>("two", QStringLiteral("cadeau.png")));
    QObject context;
    // Each promise has its own slot because they may settle in either order. The counter is needed
    // since an empty slot could also mean a failure.
    Outcomes outcomes(2);
    int settled = 0;
    a->value(&context, [&](const auto &file) { outcomes[0] = file; ++settled; });
    b->value(&context, [&](const auto &file) { outcomes[1] = file; ++settled; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settled == 2; }));
    // With an empty folder name the prefix checked below would be just a slash, which fits every
    // absolute path.
    ASSERT_FALSE(a->folder().isEmpty());
    EXPECT_NE(a->folder(), b->folder());
    for (const auto &file : outcomes) {
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(QFileInfo(*file).fileName(), QStringLiteral("cadeau.png"));
    }
    // The added slash keeps a sibling folder whose name merely begins the same way from matching.
    EXPECT_TRUE(outcomes[0]->startsWith(a->folder() + QLatin1Char('/')));

    const QString drops = QFileInfo(a->folder()).path();
    EXPECT_TRUE(drops.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    struct stat st {};
    // lstat describes the entry itself and does not follow a link. The mask then drops the file
    // type bits, leaving the permissions, which must be for the owner alone.
    ASSERT_EQ(::lstat(QFile::encodeName(drops).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(DropFolder, RefusesALinkPlantedInItsPlace)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString target = runtime + QStringLiteral("/elsewhere");
    // The target has to exist, so that the link leads to a real directory and is refused for being
    // a link, not for dangling.
    QDir().mkpath(target);
    QFile::link(target, runtime + QStringLiteral("/Piege"));
    const auto folder = DropFolder::privateFolder(QStringLiteral("Piege"));
    ASSERT_TRUE(folder.has_value()); // falls back to the cache location
    EXPECT_FALSE(folder->startsWith(runtime));
}

TEST(DropFolder, SafeFileNames)
{
    // Only the part after the last slash or backslash counts, and control characters are dropped
    // while accented letters stay. When nothing usable is left, as with two dots or a trailing
    // slash, the fallback name is used.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("cadeau.png"), QStringLiteral("cadeau.png")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("a\\b\\c.jpg"), QStringLiteral("c.jpg")},
        {QStringLiteral("po\nu\x01p\u00e9e.png"), QStringLiteral("poup\u00e9e.png")},
        {QStringLiteral(".."), QStringLiteral("image")},
        {QStringLiteral("dossier/"), QStringLiteral("image")},
        {QStringLiteral(""), QStringLiteral("image")},
    };
    for (const auto &[proposed, expected] : cases)
        EXPECT_EQ(DropFolder::safeFileName(proposed, QStringLiteral("image")), expected) << proposed.toStdString();
}
