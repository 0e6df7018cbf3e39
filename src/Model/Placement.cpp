/*
 * Decides where a new gift lands and how it sits, from the pieces already on the list and a run of
 * random draws. placeGift settles the width first, because the height, the drop clamp and the
 * search for a free spot depend on it, then draws tilt and tape. The search scores random
 * candidates by clearance and keeps the best. Nothing is kept between calls, so the same list and
 * draws give the same gift.
 */
#include "Model/Placement.h"

#include "Model/Sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Where free spots are looked for.
constexpr double areaLeft = 36;
constexpr double areaRight = 564;
constexpr double areaTop = 228;
constexpr double areaBottom = 768;
constexpr double bottomKeptFree = 44;
constexpr double giftBand = 44; // added to every gift's half height
constexpr int candidates = 140;

// The smallest clearance from the gifts, 2 when there are none.
double clearanceFromGifts(const WishList &list, Point centre, double w, double h)
{
    if (list.items.empty())
        return 2;
    double nearest = std::numeric_limits<double>::infinity();
    for (const WishItem &gift : list.items) {
        // The floor on the aspect keeps a stored zero from dividing by zero.
        const double gh = gift.width / std::max(gift.imageAspect, 0.05);
        // Below 1 the boxes, band included, overlap on both axes; at 1 they touch. Two gifts 200
        // wide with centres 150 apart in x give 0.75 there, so only the vertical term can still
        // part them.
        const double c = std::max(std::abs(centre.x - gift.center.x) / ((gift.width + w) / 2),
                                  std::abs(centre.y - gift.center.y) / ((gh + h) / 2 + giftBand));
        nearest = std::min(nearest, c);
    }
    return nearest;
}

// The smallest clearance from the stickers, 1.5 when there are none.
double clearanceFromStickers(const WishList &list, Point centre, double w)
{
    if (list.stickers.empty())
        return 1.5;
    double nearest = std::numeric_limits<double>::infinity();
    for (const Sticker &sticker : list.stickers) {
        const double c =
            std::max(std::abs(centre.x - sticker.center.x), std::abs(centre.y - sticker.center.y)) /
            ((sticker.size + w) / 2);
        nearest = std::min(nearest, c);
    }
    return nearest;
}

} // namespace

namespace Placement {

double giftWidth(double aspect)
{
    const double base = aspect >= 1 ? 205 : 165;
    // Limits the height to 235: aspect 0.5 would stand 330 high at width 165, so it becomes 117.5
    // wide. At 0.3 the limit gives 70.5, and the minimum of 92 wins over it.
    const double width = base / aspect > 235 ? 235 * aspect : base;
    return std::max(92.0, width);
}

Point clampedDrop(Point point, double width, double height)
{
    const Sheet::Range xs{0.35 * width, Sheet::width - 0.35 * width};
    const Sheet::Range ys{0.35 * height, Sheet::height - 0.35 * height};
    return {xs.clamp(point.x), ys.clamp(point.y)};
}

double clearanceScore(const WishList &list, Point centre, double w, double h)
{
    // Distance beyond the caps earns nothing, so on an empty list every spot scores 2.84 and only
    // the preference for the top separates them.
    return 2 * std::min(clearanceFromGifts(list, centre, w, h), 1.12) +
           0.4 * std::min(clearanceFromStickers(list, centre, w), 1.5);
}

Point freeSpot(const WishList &list, double w, double h, SpotPreference preference, RandomSource &random)
{
    const double xLo = areaLeft + w / 2;
    // A piece too wide for the area collapses the range to xLo instead of reversing it; yHi does
    // the same for height.
    const double xHi = std::max(xLo, areaRight - w / 2);
    const double yLo = areaTop + h / 2;
    const double yHi = std::max(yLo, areaBottom - h / 2 - bottomKeptFree);

    Point best{Sheet::centre.x, yLo};
    double bestScore = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < candidates; ++i) {
        const double x = random.uniform(xLo, xHi);
        const double y = random.uniform(yLo, yHi);
        double score = clearanceScore(list, {x, y}, w, h);
        if (preference == SpotPreference::nearTop) {
            // Runs from 0 at the top to 1 at the bottom; the divisor's floor covers a collapsed
            // range.
            const double t = (y - yLo) / std::max(yHi - yLo, 1.0);
            score = score - 0.6 * t;
        }
        if (score > bestScore) {
            bestScore = score;
            best = {x, y};
        }
    }
    return best;
}

NewGift placeGift(const WishList &list, double aspect, const std::optional<Point> &dropPoint,
                  RandomSource &random)
{
    NewGift gift;
    gift.width = giftWidth(aspect);
    const double height = gift.width / aspect;
    // A drop skips the search and its 280 draws, so the draws for tilt and tape then come first.
    gift.center = dropPoint ? clampedDrop(*dropPoint, gift.width, height)
                            : freeSpot(list, gift.width, height, SpotPreference::nearTop, random);
    gift.rotation = random.uniform(-6.5, 6.5);
    const auto &styles = allTapeStyles();
    gift.tape = styles[std::size_t(random.below(int(styles.size())))];
    gift.tapeAngle = random.uniform(-13, 13);
    gift.tapeOffset = random.uniform(-0.6, 0.6);
    return gift;
}

Point nudged(Point center, Point by)
{
    return Sheet::clampedCentre({center.x + by.x, center.y + by.y});
}

} // namespace Placement
