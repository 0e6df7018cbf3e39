/*
 * Drives the clipboard watcher by hand: a fake counter stands for the system's, and the tests call
 * tick() themselves, so no result depends on the timer's pace. The watcher compares the counter
 * with the last number it saw and hands new content to onImage, which here only counts. Only the
 * last test touches the real clipboard.
 */
#include "Import/ClipboardWatcher.h"
#include "Platform/ClipboardSignals.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The content stays empty in most tests and onImage still runs, so the watcher passes content on
// without checking that it holds a picture.
struct FakeCounter final : ClipboardCounter {
    quint64 count = 10;
    QMimeData data;
    quint64 changeCount() const override { return count; }
    const QMimeData *content() const override { return &data; }
};

// The order of the members matters: the watcher is built from the counter and the events, so they
// come before it and are destroyed after it.
struct Fixture {
    FakeCounter counter;
    SessionEvents events;
    ClipboardWatcher watcher{counter, events};
    int images = 0;

    Fixture()
    {
        watcher.onImage = [this](const QMimeData *) { ++images; };
    }
    void wand(bool on)
    {
        // Setting the flag is not enough; update() is what starts or stops the polling.
        watcher.wanted = on;
        watcher.update();
    }
};

} // namespace

TEST(ClipboardWatcher, CopiesMadeWhileOffOrAsleepAreNeverImported)
{
    Fixture f;
    f.counter.count++; // copied while the wand is off
    // Starting takes the current number, 11, as already seen, so the tick below finds nothing new.
    f.wand(true);
    EXPECT_TRUE(f.watcher.isPolling());
    f.watcher.tick();
    EXPECT_EQ(f.images, 0);
    f.counter.count++;
    f.watcher.tick();
    EXPECT_EQ(f.images, 1);

    emit f.events.sleeping(QStringLiteral("écran"));
    EXPECT_FALSE(f.watcher.isPolling());
    f.counter.count++; // copied while the screen sleeps
    // Waking takes the current number as seen too, just as switching on does.
    emit f.events.waking(QStringLiteral("écran"));
    EXPECT_TRUE(f.watcher.isPolling());
    f.watcher.tick();
    EXPECT_EQ(f.images, 1);
}

TEST(ClipboardWatcher, PollingResumesOnlyWhenEveryReasonCleared)
{
    Fixture f;
    f.wand(true);
    emit f.events.sleeping(QStringLiteral("écran"));
    // The reasons are kept apart by name, so waking one leaves the other in force.
    emit f.events.sleeping(QStringLiteral("session"));
    emit f.events.waking(QStringLiteral("écran"));
    EXPECT_FALSE(f.watcher.isPolling());
    emit f.events.waking(QStringLiteral("session"));
    EXPECT_TRUE(f.watcher.isPolling());
}

TEST(ClipboardWatcher, OneTimerAtMost)
{
    Fixture f;
    f.wand(true);
    const QTimer *timer = f.watcher.findChild<QTimer *>();
    f.wand(true);
    emit f.events.waking(QStringLiteral("veille")); // a wake without a sleep removes nothing
    EXPECT_EQ(f.watcher.findChildren<QTimer *>().size(), 1);
    EXPECT_EQ(f.watcher.findChild<QTimer *>(), timer);
    f.wand(false);
    EXPECT_FALSE(f.watcher.isPolling());
    // Switching off removes the timer altogether instead of only stopping it.
    EXPECT_TRUE(f.watcher.findChildren<QTimer *>().isEmpty());
}

TEST(ClipboardWatcher, TicksSkipOwnCopiesSecretsAndRepeats)
{
    Fixture f;
    f.wand(true);

    // The number jumps by two but there is one content to read, hence one import, and the second
    // tick sees no change.
    f.counter.count += 2; // two copies between two ticks
    f.watcher.tick();
    f.watcher.tick();
    EXPECT_EQ(f.images, 1);

    f.counter.count++;
    // Only this exact number is skipped, so the next copy is imported as usual.
    f.watcher.ignored.insert(f.counter.count); // the application's own copy
    f.watcher.tick();
    EXPECT_EQ(f.images, 1);
    f.counter.count++; // another application's copy right after it
    f.watcher.tick();
    EXPECT_EQ(f.images, 2);

    f.counter.data.setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    f.counter.count++;
    f.watcher.tick();
    EXPECT_EQ(f.images, 2);

    // With no handler, and the password hint still on the data, the change is recorded as seen all
    // the same.
    f.watcher.onImage = nullptr;
    f.counter.count++;
    f.watcher.tick();
    EXPECT_EQ(f.watcher.lastChange(), f.counter.count);
}

TEST(ClipboardWatcher, SystemCounterMovesOnceForOwnCopy)
{
    SystemClipboardCounter counter;
    const quint64 before = counter.changeCount();
    // The clipboard takes ownership of the data, so it is not deleted here.
    auto *data = new QMimeData;
    data->setText(QStringLiteral("bonjour"));
    QGuiApplication::clipboard()->setMimeData(data);
    // One copy has to be one step: if it moved the counter twice, ignoring a single number would
    // leave the second change to be imported.
    EXPECT_EQ(counter.changeCount(), before + 1);
}
