// The end of a pinch or a knob drag on the sheet the application builds: what is shown at each frame
// from just before the fingers lift to rest, and which piece a touchpad pinch reaches.
#include "../SheetBoard.h"

#include "Drawing/GiftPainter.h"
#include "Views/Motion/Spring.h"

#include <QLineF>

#include <cmath>
#include <vector>

namespace {

constexpr double frame = 1.0 / 60;

// What a piece shows at one frame: its width (a sticker's box side) in view points and its turn.
struct Shown {
    double width = 0;
    double turn = 0;
};

// The sizes a gift's caption (its height) and knob (its width) are drawn at, in view points.
struct Parts {
    double caption = 0;
    double knob = 0;
};

// How tall the caption's dark ink stands in a render of the view, in pixels: the rows of its strip that
// hold some.
int inkHeight(const QImage &image, QRect strip)
{
    int rows = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        bool ink = false;
        for (int x = strip.left(); x <= strip.right() && !ink; ++x) {
            const QColor c = image.pixelColor(x, y);
            ink = c.lightness() < 110 && c.blue() > c.red() + 40;
        }
        rows += ink ? 1 : 0;
    }
    return rows;
}

// How far right of the knob's centre its red ring reaches in a render of the view, in pixels.
int ringReach(const QImage &image, QPoint centre)
{
    int reach = 0;
    for (int dx = 0; dx <= 30; ++dx) {
        const QColor c = image.pixelColor(centre + QPoint(dx, 0));
        if (c.red() > 150 && c.green() < 100 && c.blue() < 110)
            reach = dx;
    }
    return reach;
}

struct GestureEnd : SheetBoard {
    // A list with gift B alone in the middle of the sheet at that width and turn, and the heart sticker
    // of that size lying on its middle.
    void startWith(double width, double rotation, std::optional<double> stickerSize = std::nullopt)
    {
        WishList list = sampleList();
        list.items = {list.items[1]};
        list.items[0].center = {300, 420};
        list.items[0].width = width;
        list.items[0].rotation = rotation;
        list.stickers = {list.stickers[0]};
        list.stickers[0].center = {300, 420};
        list.stickers[0].size = stickerSize.value_or(40);
        if (!stickerSize)
            list.stickers.clear();
        start(list);
    }

    Shown shownGift() { return {shownWidth(gift(giftB())), gift(giftB()).rotation()}; }
    Shown shownSticker()
    {
        const StickerItem &heart = sticker(stickerA());
        return {heart.presentedSide() * heart.presentedScale(), heart.presentedRotation()};
    }

    // The frames from the release to rest (2 s), each checked against the spring from what was shown
    // just before release to what is stored, with the same response and damping.
    void expectSettlesAlongSpring(const std::function<Shown()> &shown, Shown before, Shown stored, double response,
                                  double damping)
    {
        const Shown atRelease = shown();
        EXPECT_NEAR(atRelease.width, before.width, 0.02 * before.width) << "no jump of the width at release";
        EXPECT_NEAR(atRelease.turn, before.turn, 1) << "no jump of the turn at release";
        const SpringMotion width(response, damping, {before.width, 0}, stored.width);
        const SpringMotion turn(response, damping, {before.turn, 0}, stored.turn);
        for (int i = 1; i <= 120; ++i) {
            clock.advance(frame);
            const Shown now = shown();
            const double t = i * frame;
            ASSERT_NEAR(now.width, width.at(t).value, 0.02 * std::max(before.width, stored.width)) << "frame " << i;
            ASSERT_NEAR(now.turn, turn.at(t).value, 1) << "frame " << i;
        }
        EXPECT_NEAR(shown().width, stored.width, 1e-6);
        EXPECT_NEAR(shown().turn, stored.turn, 1e-6);
    }
};

TEST_F(GestureEnd, APinchedGiftSettlesWithoutAJump)
{
    const struct {
        double width, zoom, degrees, storedWidth;
    } cases[] = {{180, 0.5, 20, 270},   // × 1.5: shown as it was let go, nothing moves
                 {300, 2.0, -30, 540}}; // × 3: shown at 900, springs back to the widest
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zoom);
        startWith(c.width, 10);
        const QPoint at = centreOf(gift(giftB()));
        pinch(at, {{Qt::ZoomNativeGesture, c.zoom}, {Qt::RotateNativeGesture, c.degrees}}, false);
        clock.advance(0.2);
        const Shown before = shownGift();
        EXPECT_NEAR(before.width, c.width * (1 + c.zoom) * s, 1e-6);
        touchpad(Qt::EndNativeGesture, at);
        EXPECT_EQ(undoNames(), QStringList{"Ajuster le cadeau"});
        EXPECT_EQ(stored(giftB()).width, c.storedWidth);
        EXPECT_EQ(stored(giftB()).rotation, 10 + c.degrees);
        expectSettlesAlongSpring([this] { return shownGift(); }, before, {c.storedWidth * s, 10 + c.degrees}, 0.3, 0.8);
        restart();
    }
}

TEST_F(GestureEnd, AKnobDragSettlesWithoutAJump)
{
    startWith(180, 0);
    store->sheet().select(giftB());
    clock.advance(1);
    GiftItem &b = gift(giftB());
    const QPoint knob = onView(b, GiftGeometry(b.item(), s).cutBounds.bottomRight());
    const QPoint centre = centreOf(b);
    // A quarter turn clockwise, half as far again from the centre.
    const QPoint to = centre + QPoint(-(knob - centre).y(), (knob - centre).x()) * 3 / 2;
    mouse(QEvent::MouseButtonPress, knob);
    for (int i = 1; i <= 8; ++i)
        mouse(QEvent::MouseMove, knob + (to - knob) * i / 8);
    clock.advance(0.2);
    const Shown before = shownGift();
    EXPECT_NEAR(before.width, 270 * s, 4);
    EXPECT_NEAR(before.turn, 90, 1.5);
    mouse(QEvent::MouseButtonRelease, to);
    EXPECT_EQ(undoNames(), QStringList{"Tourner et agrandir"});
    const WishItem &kept = stored(giftB());
    constexpr double hoverLift = 1.015; // the pointer stays over the gift
    expectSettlesAlongSpring([this] { return shownGift(); }, before, {kept.width * s * hoverLift, kept.rotation}, 0.3,
                             0.8);
}

// The caption and the knob keep their own size inside the gift: during a knob drag they grow with it,
// and from release to rest they come back along the commit's spring, as the gift does, never in a step.
TEST_F(GestureEnd, TheCaptionAndKnobSettleAlongTheSpring)
{
    startWith(180, 0);
    store->sheet().select(giftB());
    clock.advance(1);
    GiftItem &b = gift(giftB());
    ASSERT_FALSE(b.captionRect().isNull()) << "the gift has a title";
    // Their sizes as drawn on the sheet: the caption's height (its width is the column, which follows
    // the gift's width), the knob's width.
    const auto drawn = [&b] {
        const auto along = [&b](QPointF from, QPointF to) {
            return QLineF(b.mapToScene(from), b.mapToScene(to)).length();
        };
        const QRectF caption = b.captionRect();
        const QRectF knob = b.knobRect();
        return Parts{along(caption.topLeft(), caption.bottomLeft()), along(knob.topLeft(), knob.topRight())};
    };
    const QPoint knob = onView(b, b.knobRect().center());
    const QPoint centre = centreOf(b);
    const QPoint to = centre + (knob - centre) * 3 / 2; // straight out from the centre: half as big again
    mouse(QEvent::MouseButtonPress, knob);
    for (int i = 1; i <= 8; ++i)
        mouse(QEvent::MouseMove, knob + (to - knob) * i / 8);
    clock.advance(0.2);
    const Parts before = drawn();
    mouse(QEvent::MouseButtonRelease, to);
    EXPECT_EQ(undoNames(), QStringList{"Tourner et agrandir"});

    std::vector<Parts> frames;
    std::vector<Parts> seen; // as rendered, two frames after release and at rest
    for (int i = 1; i <= 120; ++i) {
        clock.advance(frame);
        frames.push_back(drawn());
        if (i == 2 || i == 120) {
            const QImage image = grab();
            const QRect strip = view->mapFromScene(b.mapToScene(b.captionRect())).boundingRect();
            seen.push_back({double(inkHeight(image, strip.adjusted(-4, -12, 4, 12))),
                            double(ringReach(image, onView(b, b.knobRect().center())))});
        }
    }
    // Each compared with its size at rest, the pointer still over the gift.
    const Parts end = frames.back();
    EXPECT_NEAR(before.caption / end.caption, 1.5, 0.01) << "the caption grew with the gift";
    EXPECT_NEAR(before.knob / end.knob, 1.5, 0.01) << "the knob grew with the gift";
    const SpringMotion caption(0.3, 0.8, {before.caption / end.caption, 0}, 1);
    const SpringMotion knobSize(0.3, 0.8, {before.knob / end.knob, 0}, 1);
    for (size_t i = 0; i < frames.size(); ++i) {
        const double t = double(i + 1) * frame;
        ASSERT_NEAR(frames[i].caption / end.caption, caption.at(t).value, 0.02) << "caption, frame " << i + 1;
        ASSERT_NEAR(frames[i].knob / end.knob, knobSize.at(t).value, 0.02) << "knob, frame " << i + 1;
    }
    // The renders agree: 33 ms after release both are still about 1.45 times their size at rest.
    EXPECT_GE(seen[0].caption, 1.3 * seen[1].caption) << "caption ink rows, then at rest";
    EXPECT_GE(seen[0].knob, 1.3 * seen[1].knob) << "knob ring reach, then at rest";
}

TEST_F(GestureEnd, APinchedStickerSettlesWithoutAJump)
{
    startWith(180, 0, 50);
    const QPoint at = centreOf(sticker(stickerA()));
    pinch(at, {{Qt::ZoomNativeGesture, 2.0}, {Qt::RotateNativeGesture, 30}}, false);
    clock.advance(0.2);
    const Shown before = shownSticker();
    EXPECT_NEAR(before.width, 150 * s, 1e-6); // live, unclamped
    touchpad(Qt::EndNativeGesture, at);
    EXPECT_EQ(undoNames(), QStringList{"Ajuster la gommette"});
    expectSettlesAlongSpring([this] { return shownSticker(); }, before, {140 * s, 30}, 0.3, 0.8);
}

// Steps of a touchpad pinch, and what it leaves: each part counts only once past its own minimum.
TEST_F(GestureEnd, TouchpadJitterChangesNothing)
{
    using T = Qt::NativeGestureType;
    const struct {
        const char *what;
        std::vector<std::pair<T, double>> steps;
        double width, rotation; // stored after
    } cases[] = {
        {"jitter", {{Qt::ZoomNativeGesture, 0.004}, {Qt::ZoomNativeGesture, 0.004}, {Qt::ZoomNativeGesture, -0.002},
                    {Qt::RotateNativeGesture, 0.4}, {Qt::RotateNativeGesture, 0.3}}, 200, 10},
        {"a turn with scale jitter", {{Qt::ZoomNativeGesture, 0.006}, {Qt::RotateNativeGesture, 12}}, 200, 22},
        {"a pinch with turn jitter", {{Qt::RotateNativeGesture, -0.6}, {Qt::ZoomNativeGesture, 0.25}}, 250, 10},
        {"past the minimum, back under it", {{Qt::ZoomNativeGesture, 0.02}, {Qt::ZoomNativeGesture, -0.015}}, 201, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        startWith(200, 10);
        const QPoint at = centreOf(gift(giftB()));
        touchpad(Qt::BeginNativeGesture, at);
        for (const auto &[type, value] : c.steps)
            touchpad(type, at, value);
        clock.advance(0.1);
        EXPECT_NEAR(gift(giftB()).rotation(), c.rotation, 1e-9) << "the live turn counts only past 1°";
        touchpad(Qt::EndNativeGesture, at);
        EXPECT_NEAR(stored(giftB()).width, c.width, 1e-9);
        EXPECT_EQ(stored(giftB()).rotation, c.rotation);
        const bool changed = c.width != 200 || c.rotation != 10;
        EXPECT_EQ(undoNames(), changed ? QStringList{"Ajuster le cadeau"} : QStringList{});
        clock.advance(2);
        EXPECT_NEAR(shownWidth(gift(giftB())), c.width * s, 1e-6);
        restart();
    }
}

// A touchpad pinch reaches the top-most piece under its start, a sticker lying on a gift included,
// and only that piece.
TEST_F(GestureEnd, TouchpadPinchReachesTheStickerOnTop)
{
    const struct {
        double zoom, size;
    } cases[] = {{0.5, 75}, {2.0, 140}, {-0.9, 18}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zoom);
        startWith(300, 0, 50);
        pinch(centreOf(sticker(stickerA())), {{Qt::ZoomNativeGesture, c.zoom}, {Qt::RotateNativeGesture, 15}});
        ASSERT_NE(storedSticker(stickerA()), nullptr);
        EXPECT_DOUBLE_EQ(storedSticker(stickerA())->size, c.size);
        EXPECT_DOUBLE_EQ(storedSticker(stickerA())->rotation, 15);
        EXPECT_EQ(stored(giftB()).width, 300) << "the gift underneath is left alone";
        EXPECT_EQ(stored(giftB()).rotation, 0);
        EXPECT_EQ(undoNames(), QStringList{"Ajuster la gommette"});
        restart();
    }
    // Beside the sticker, the gift takes it.
    startWith(300, 0, 50);
    GiftItem &b = gift(giftB());
    pinch(onView(b, {b.item().width * s * 0.15, b.item().width / b.item().imageAspect * s * 0.5}),
          {{Qt::ZoomNativeGesture, 0.5}});
    EXPECT_EQ(stored(giftB()).width, 450);
    EXPECT_DOUBLE_EQ(storedSticker(stickerA())->size, 50);
    EXPECT_EQ(undoNames(), QStringList{"Ajuster le cadeau"});
}

} // namespace
