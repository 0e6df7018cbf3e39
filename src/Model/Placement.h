#pragma once

#include "Model/RandomSource.h"
#include "Model/WishList.h"

#include <optional>

// Where new pieces go and how they sit: pure functions of the list already on the sheet and the
// draws of a random source. Lengths are page points, angles degrees.
namespace Placement {

// Size, place and looks of a new gift, decided once and stored with it.
struct NewGift {
    double width = 0;
    Point center;
    double rotation = 0;
    TapeStyle tape = TapeStyle::scotch;
    double tapeAngle = 0;
    double tapeOffset = 0;
    bool operator==(const NewGift &) const = default;
};

// Whether the free-spot search favours spots higher on the sheet.
enum class SpotPreference { anywhere, nearTop };

// The width of a new gift of that picture aspect (width / height).
double giftWidth(double aspect);
// The centre for a drop at point, keeping at least 85 % of the piece on the sheet.
Point clampedDrop(Point point, double width, double height);
// How clear a piece of w × h centred at centre is of the gifts and stickers of list.
double clearanceScore(const WishList &list, Point centre, double w, double h);
// The best of 140 random candidates for a piece of w × h among the pieces of list.
Point freeSpot(const WishList &list, double w, double h, SpotPreference preference, RandomSource &random);
// A new gift of that picture aspect among the pieces of list: near dropPoint, else high on the
// freest spot; then its tilt and tape.
NewGift placeGift(const WishList &list, double aspect, const std::optional<Point> &dropPoint,
                  RandomSource &random);
// A piece's centre moved by a vector, kept within the sheet's centre ranges.
Point nudged(Point center, Point by);

} // namespace Placement
