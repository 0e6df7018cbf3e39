// The snow on its timeline with a manual clock: frame rates by window state, and the pause that
// keeps the very last picture.
#include "Drawing/SnowPainter.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Motion/Timeline.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QSizeF sheet(300, 424);

QImage snowAt(double t)
{
    QImage image(sheet.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    SnowPainter::paint(p, sheet, t);
    return image;
}

TEST(SnowTimeline, FramesPerSecondByWindowState)
{
    struct Case {
        bool active;
        int frames;
    };
    for (const Case c : {Case{true, 30}, Case{false, 15}}) {
        ManualFrameClock clock(760000000);
        int frames = 0;
        Timeline timeline(clock, SnowSchedule::interval(c.active), [&] { ++frames; });
        clock.advance(2.0);
        EXPECT_GE(frames, 2 * c.frames - 1) << c.active;
        EXPECT_LE(frames, 2 * c.frames) << c.active;
    }
}

TEST(SnowTimeline, PausedSnowStandsStillAndTheClockSleeps)
{
    ManualFrameClock clock(760000000);
    QImage shown;
    Timeline *line = nullptr;
    int frames = 0;
    Timeline timeline(clock, SnowSchedule::interval(true), [&] {
        ++frames;
        shown = snowAt(line->time());
    });
    line = &timeline;
    clock.advance(0.5);
    ASSERT_GT(frames, 0);
    timeline.setPaused(SnowSchedule::paused(true, true));
    EXPECT_EQ(clock.subscriberCount(), 0);
    EXPECT_FALSE(clock.isTicking());
    const QImage last = shown;
    const int before = frames;
    clock.advance(3.0);
    EXPECT_EQ(frames, before);
    // Any other repaint meanwhile paints with the frozen time: the same bytes.
    EXPECT_EQ(snowAt(timeline.time()), last);
    timeline.setPaused(SnowSchedule::paused(false, true));
    EXPECT_EQ(frames, before + 1);
    EXPECT_NE(shown, last) << "resumed flakes jump to where the clock puts them";
}

} // namespace
