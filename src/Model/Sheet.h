#pragma once

#include "Model/Point.h"

#include <algorithm>

// The page every list is laid out on: 600 × 848 points, x to the right, y downward, origin at the
// top left corner. Gift centres, widths and sticker sizes are stored in these points.
namespace Sheet {

inline constexpr double width = 600;
inline constexpr double height = 848;
inline constexpr Point centre{width / 2, height / 2};

// A closed range of page points.
struct Range {
    double lo = 0, hi = 0;
    // The lower bound first: when the two cross, the upper one wins.
    constexpr double clamp(double value) const { return std::min(hi, std::max(lo, value)); }
    bool operator==(const Range &) const = default;
};

// Where a moved piece's centre may go: 12 points inside the page.
inline constexpr double centreMargin = 12;
inline constexpr Range centreX{centreMargin, width - centreMargin};
inline constexpr Range centreY{centreMargin, height - centreMargin};
// What a resized gift's width and a resized sticker's size are kept within.
inline constexpr Range giftWidths{56, 540};
inline constexpr Range stickerSizes{18, 140};

// A centre clamped component-wise to centreX and centreY.
constexpr Point clampedCentre(Point centre)
{
    return {centreX.clamp(centre.x), centreY.clamp(centre.y)};
}

} // namespace Sheet
