// The header's appearance: the title's letters pop in one after another, then the greeting block
// fades in; the frames stop once everything rests.
#include "../../Drawing/Renders.h"
#include "../KeepRender.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Sheet/HeaderItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

namespace {

using TitlePainter::LetterPose;

// Drives a header item with a manual clock and checks letter poses, block opacity, clock
// subscriptions and painted pixels at chosen moments. Each test starts hidden, because the setup
// calls setAppeared with its second argument false, which applies the state at once. A later
// setAppeared without that argument starts the animation at the current clock time, and moving the
// clock then plays it. The item is never put in a scene; it is painted directly.
struct HeaderAppear : ::testing::Test {
    static constexpr double start = 760000000;
    // Declared before the header, which is built on it, so that it is also destroyed after it.
    ManualFrameClock clock{start};
    HeaderItem header{clock};

    void SetUp() override
    {
        header.setSheetScale(1);
        header.setTexts(QStringLiteral("Joyeux Noël à tous"), QStringLiteral("Cher Père Noël,"),
                        QStringLiteral("Cette année j'ai été très sage."));
        header.setInk(QColor(31, 58, 147));
        header.setAppeared(false, false);
    }

    // Moves the clock on to `seconds` after the start.
    void at(double seconds) { clock.advance(start + seconds - clock.now()); }

    QImage render()
    {
        return Renders::render(QSizeF(600, 260), 1, [&](QPainter &p) {
            QStyleOptionGraphicsItem option;
            header.paint(&p, &option, nullptr);
        });
    }
};

// Counts pixels with any ink at all, however faint. The rectangle is rounded outwards to whole
// pixels and cut to the image, so pixel() stays in range and a rectangle outside the image gives
// 0.
int inked(const QImage &image, const QRectF &rect)
{
    int count = 0;
    const QRect pixels = rect.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

TEST_F(HeaderAppear, LettersPopInReadingOrderThenTheBlockFades)
{
    const LetterPose hidden{0.05, 0};
    EXPECT_EQ(header.letterPose(0), hidden);
    EXPECT_EQ(header.blockOpacity(), 0);
    header.setAppeared(true);
    struct Step {
        double time;
        int letter;
        double minOpacity, maxOpacity;
        double minBlock, maxBlock;
    };
    // Equal bounds demand an exact value, while a range leaves the shape of the curve open. Rows
    // stay in time order because the clock only moves forward.
    const Step steps[] = {
        {0.29, 0, 0, 0, 0, 0},        // the first letter waits 0.3 s
        {0.6, 0, 0.9, 1, 0, 0},       // and is up 0.3 s later
        {0.649, 10, 0, 0, 0, 0},      // letter 10 waits 0.65 s
        {0.68, 10, 0.01, 0.6, 0, 0},  // then starts
        {0.89, 0, 0.98, 1, 0, 0},     // the block waits 0.9 s
        {1.2, 10, 0.9, 1, 0.2, 0.99}, // and fades in
        {1.5, 10, 1, 1, 1, 1},
    };
    for (const Step &step : steps) {
        at(step.time);
        const LetterPose pose = header.letterPose(step.letter);
        EXPECT_GE(pose.opacity, step.minOpacity) << "letter " << step.letter << " at " << step.time;
        EXPECT_LE(pose.opacity, step.maxOpacity) << "letter " << step.letter << " at " << step.time;
        // Opacity and scale must leave the hidden pose together: a letter at opacity 0 is still
        // exactly at scale 0.05, and a visible one is already larger.
        if (pose.opacity == 0)
            EXPECT_EQ(pose, hidden) << "letter " << step.letter << " at " << step.time;
        else
            EXPECT_GT(pose.scale, 0.05) << "letter " << step.letter << " at " << step.time;
        EXPECT_GE(header.blockOpacity(), step.minBlock) << "at " << step.time;
        EXPECT_LE(header.blockOpacity(), step.maxBlock) << "at " << step.time;
    }
    at(3);
    EXPECT_EQ(header.letterPose(14), LetterPose{});
}

TEST_F(HeaderAppear, DisappearingShrinksWithTheSameDelays)
{
    header.setAppeared(true, false);
    EXPECT_EQ(header.letterPose(0), LetterPose{});
    header.setAppeared(false);
    // The first letter's 0.3 s delay holds on the way out as well, so just before it nothing has
    // changed yet.
    at(0.29);
    EXPECT_EQ(header.letterPose(0), LetterPose{});
    EXPECT_EQ(header.blockOpacity(), 1);
    at(3);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(header.letterPose(0), (LetterPose{0.05, 0}));
    EXPECT_EQ(header.blockOpacity(), 0);
}

TEST_F(HeaderAppear, TicksOnlyWhileSomethingMoves)
{
    EXPECT_FALSE(clock.isTicking()) << "set at once";
    header.setAppeared(true);
    // Asking again for the state already under way must not leave a second subscription behind,
    // which the count of 0 below would reveal.
    header.setAppeared(true);
    EXPECT_TRUE(clock.isTicking());
    at(3);
    EXPECT_EQ(clock.subscriberCount(), 0);
    EXPECT_FALSE(clock.isTicking());
    // A new title's letters come in place, without frames.
    header.setTexts(QStringLiteral("Joyeux Noël à tous et à toutes"), header.greeting(), header.message());
    // The first title has only 18 characters, spaces included, so index 20 exists only in the new
    // one.
    EXPECT_EQ(header.letterPose(20), LetterPose{});
    EXPECT_FALSE(clock.isTicking());
}

TEST_F(HeaderAppear, DrawsOnlyWhatHasPoppedIn)
{
    const SheetHeader::Layout &layout = header.layout();
    const auto letterRect = [&](int id) {
        return layout.title.letters[std::size_t(id)].frame.translated(layout.titleRect.topLeft());
    };
    const QRectF block = layout.greetingRect.united(layout.messageRect);
    EXPECT_EQ(inked(render(), QRectF(0, 0, 600, 260)), 0) << "nothing before appearing";
    header.setAppeared(true);
    at(0.7);
    const QImage midway = render();
    keepRender(midway, QStringLiteral("header-appearing.png"));
    EXPECT_GT(inked(midway, letterRect(0)), letterRect(0).width() * letterRect(0).height() / 2);
    // Delays of 0.3 s for letter 0 and 0.65 s for letter 10 make 35 ms a letter if evenly spaced,
    // which puts letter 14 at 0.79 s, after this render at 0.7 s.
    EXPECT_EQ(inked(midway, letterRect(14)), 0);
    EXPECT_EQ(inked(midway, block), 0);
    at(1.6);
    const QImage later = render();
    keepRender(later, QStringLiteral("header-appeared.png"));
    EXPECT_GT(inked(later, letterRect(14)), 0);
    EXPECT_GT(inked(later, block), 100);
}

} // namespace
