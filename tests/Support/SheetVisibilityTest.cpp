/*
 * Checks when motion is allowed: some sheet window must be in sight and low power must be off. The
 * rule is first tested as a pure function over window descriptions, then through real widgets and
 * a fake power source. In the wired tests, watch() picks the window that counts, and window or
 * power changes update allowsMotion and emit its signal. Window state arrives through the event
 * loop, so most of those checks wait, while power changes and watch() are checked at once.
 */
#include "Support/SheetVisibility.h"

#include "FakePowerProfile.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using W = SheetVisibility::Window;
// In order: is a sheet, is visible, is minimized, is exposed. The rows below each flip one of
// these to show that it alone forbids motion.
constexpr W shownSheet{true, true, false, true};

} // namespace

TEST(SheetVisibilityRule, SomeSheetInSightAndNoLowPower)
{
    struct Case {
        QList<W> windows;
        bool lowPower;
        bool allowed;
    };
    // The last two rows put a qualifying sheet after two that fail: one is enough, whatever its
    // position, but low power still overrides it.
    const Case cases[] = {
        {{}, false, false},
        {{shownSheet}, false, true},
        {{shownSheet}, true, false},
        {{{true, false, false, true}}, false, false}, // hidden
        {{{true, true, true, true}}, false, false},   // minimized
        {{{true, true, false, false}}, false, false}, // covered
        {{{false, true, false, true}}, false, false}, // not a sheet
        {{{false, true, false, true}, {true, false, false, false}, shownSheet}, false, true},
        {{{false, true, false, true}, {true, false, false, false}, shownSheet}, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SheetVisibility::motionAllowed(c.windows, c.lowPower), c.allowed)
            << "windows " << c.windows.size() << ", low power " << c.lowPower;
    }
}

TEST(SheetVisibilityWiring, FollowsTheSheetWindowAndThePower)
{
    FakePowerProfile power;
    SheetVisibility visibility(power);
    EXPECT_FALSE(visibility.allowsMotion()); // no sheet window yet
    // Attached after the initial check, so the spy holds changes and not the starting value.
    QSignalSpy spy(&visibility, &SheetVisibility::allowsMotionChanged);

    QWidget other;
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // Delivers pending events first, so that a wrong reaction to the unwatched window would
    // already show.
    QCoreApplication::processEvents();
    EXPECT_FALSE(visibility.allowsMotion());

    QWidget sheet(nullptr, Qt::Window | Qt::FramelessWindowHint);
    visibility.watch(&sheet);
    sheet.resize(200, 280);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return visibility.allowsMotion(); }));
    EXPECT_TRUE(visibility.property("allowsMotion").toBool());

    power.set(true);
    EXPECT_FALSE(visibility.allowsMotion());
    power.set(true); // unchanged: nothing published
    power.set(false);
    EXPECT_TRUE(visibility.allowsMotion());

    sheet.hide();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !visibility.allowsMotion(); }));
    sheet.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return visibility.allowsMotion(); }));
    sheet.showMinimized();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !visibility.allowsMotion(); }));
    sheet.showNormal();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return visibility.allowsMotion(); }));

    QList<bool> published;
    for (const QList<QVariant> &signal : spy)
        published << signal.value(0).toBool();
    // In order: shown, low power on, low power off, hidden, shown, minimized, restored. The
    // repeated power.set(true) adds no entry, so the values strictly alternate.
    EXPECT_EQ(published, (QList<bool>{true, false, true, false, true, false, true}));
}

TEST(SheetVisibilityWiring, OnlyTheWatchedWindowCounts)
{
    FakePowerProfile power;
    SheetVisibility visibility(power);
    QWidget shown;
    QWidget hidden;
    shown.resize(50, 50);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QCoreApplication::processEvents();
    EXPECT_FALSE(visibility.allowsMotion());

    visibility.watch(&shown);
    EXPECT_TRUE(visibility.allowsMotion());
    // Watching replaces the earlier window instead of adding to it, so the still visible first one
    // no longer counts.
    visibility.watch(&hidden); // replaces the shown one
    EXPECT_FALSE(visibility.allowsMotion());
    visibility.watch(&shown);
    EXPECT_TRUE(visibility.allowsMotion());
    visibility.watch(nullptr);
    EXPECT_FALSE(visibility.allowsMotion());

    // A watched window that goes away leaves nothing in sight.
    auto *gone = new QWidget;
    gone->resize(50, 50);
    gone->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gone));
    visibility.watch(gone);
    EXPECT_TRUE(visibility.allowsMotion());
    delete gone;
    // The window is deleted while still watched, with no watch(nullptr) before it; the change is
    // awaited because it may come through the event loop.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !visibility.allowsMotion(); }));
}
