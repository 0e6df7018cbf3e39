// The weak window handle on a real top-level widget.
#include "Views/Shared/WindowRef.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes one handle through its three states: empty, pointing at a window, and empty again after
// the window is deleted. While empty, its actions return false and its queries return null or
// nullopt.
TEST(WindowRef, MovesAndResizesTheWindowWhileItLives)
{
    WindowRef ref;
    EXPECT_EQ(ref.window(), nullptr);
    EXPECT_EQ(ref.geometry(), std::nullopt);
    EXPECT_FALSE(ref.moveTo({10, 10}));
    EXPECT_FALSE(ref.setGeometry({0, 0, 100, 100}));
    EXPECT_FALSE(ref.startSystemMove());
    EXPECT_EQ(ref.availableGeometry(), std::nullopt);

    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    // Without a frame, the position given to a move and the one geometry() reports are the same
    // point.
    window->setGeometry(40, 30, 656, 920);
    ref.setWindow(window.get());
    EXPECT_TRUE(ref.moveTo({80, 60}));
    EXPECT_EQ(ref.geometry(), QRect(80, 60, 656, 920));
    EXPECT_TRUE(ref.setGeometry({80, 60, 686, 963}));
    EXPECT_EQ(window->geometry(), QRect(80, 60, 686, 963));
    EXPECT_EQ(ref.availableGeometry(), window->screen()->availableGeometry());

    // The handle does not own the window, so this deletes it.
    window.reset(); // the window goes: the handle empties itself
    EXPECT_EQ(ref.window(), nullptr);
    EXPECT_FALSE(ref.moveTo({0, 0}));
    EXPECT_EQ(ref.geometry(), std::nullopt);
}

} // namespace
