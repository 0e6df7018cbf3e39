/*
 * Follows one promised download from the request to the file on disk, with the network replaced by
 * a callback the test answers itself. receive() queues the request, the event loop passes it to
 * ScriptedFetch, and the test then calls the stored answer with bytes or with nothing. Outcome
 * counts the results under a lock, as they may arrive on another thread. Both helpers hand out
 * lambdas holding their own address, so they must stay in place until the receive has settled.
 */
#include "Platform/MozPromiseReceiver.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// A fetch the test answers by hand; records the address and the thread it was asked on.
struct ScriptedFetch {
    QList<QUrl> asked;
    bool askedOnGuiThread = false;
    std::function<void(std::optional<QByteArray>)> answer;

    MozPromiseReceiver::Fetch fetch()
    {
        return [this](const QUrl &url, std::function<void(std::optional<QByteArray>)> done) {
            asked.append(url);
            askedOnGuiThread = QThread::currentThread() == qApp->thread();
            answer = std::move(done);
        };
    }
};

// What a receive delivered, from whichever thread.
struct Outcome {
    std::mutex lock;
    // A count rather than a flag, so a second settlement can be told from the first.
    int calls = 0;
    std::optional<QString> file;

    PromiseReceiver::Done done()
    {
        return [this](std::optional<QString> received) {
            std::lock_guard locker(lock);
            ++calls;
            file = std::move(received);
        };
    }
    int count()
    {
        std::lock_guard locker(lock);
        return calls;
    }
};

const QUrl address(QStringLiteral("https://cdn.example/jouets/train.jpg"));

} // namespace

TEST(MozPromiseReceiver, AsksTheGuiThreadWithoutWaitingThenWritesTheAnswer)
{
    QTemporaryDir folder;
    ScriptedFetch fetch;
    // The suggested name carries a folder step; only its last part may be used, so "../petit
    // train.jpg" must land in the folder as "petit train.jpg".
    MozPromiseReceiver receiver(address, QStringLiteral("../petit train.jpg"), fetch.fetch());
    Outcome outcome;

    // Called here, on the GUI thread, receive must return at once: it cannot wait for itself.
    receiver.receive(folder.path(), outcome.done());
    EXPECT_TRUE(fetch.asked.isEmpty()) << "the fetch is asked from the event loop";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !fetch.asked.isEmpty(); }));
    EXPECT_EQ(fetch.asked, QList<QUrl>{address});
    EXPECT_TRUE(fetch.askedOnGuiThread);
    EXPECT_EQ(outcome.count(), 0);

    fetch.answer(QByteArray("octets du train"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.count() == 1; }));
    const QString expected = folder.filePath(QStringLiteral("petit train.jpg"));
    EXPECT_EQ(outcome.file, expected);
    QFile written(expected);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("octets du train"));
}

TEST(MozPromiseReceiver, EveryFailureSettlesWithNothing)
{
    // An empty download counts as a failure, like none at all: no file may be left behind.
    const std::vector<std::pair<const char *, std::optional<QByteArray>>> answers{
        {"the download failed", std::nullopt},
        {"nothing was downloaded", QByteArray()},
    };
    for (const auto &[name, answer] : answers) {
        QTemporaryDir folder;
        ScriptedFetch fetch;
        MozPromiseReceiver receiver(address, QStringLiteral("train.jpg"), fetch.fetch());
        Outcome outcome;
        receiver.receive(folder.path(), outcome.done());
        // The stored callback is empty until the event loop has asked for the download; calling it
        // earlier would throw.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return bool(fetch.answer); })) << name;
        fetch.answer(answer);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return outcome.count() == 1; })) << name;
        EXPECT_EQ(outcome.file, std::nullopt) << name;
        EXPECT_TRUE(QDir(folder.path()).isEmpty()) << name;
    }

    // Without a fetch nothing can be downloaded: settled at once.
    QTemporaryDir folder;
    Outcome outcome;
    MozPromiseReceiver(address, QStringLiteral("train.jpg"), {}).receive(folder.path(), outcome.done());
    // Read without running the event loop, so Done must have been called inside receive.
    EXPECT_EQ(outcome.count(), 1);
    EXPECT_EQ(outcome.file, std::nullopt);
}
