#pragma once

#include "Model/Point.h"

#include <algorithm>
#include <optional>

// What a finished gesture or menu action may store of a sticker: sizes within 18…140 and centres
// within 12…588 × 12…836 of the page.
namespace StickerRules {

inline constexpr double minSize = 18;
inline constexpr double maxSize = 140;
inline constexpr double growFactor = 1.25;  // "Agrandir"
inline constexpr double shrinkFactor = 0.8; // "Rétrécir"

inline double clampedSize(double size)
{
    return std::clamp(size, minSize, maxSize);
}

inline double resized(double size, double factor)
{
    return clampedSize(size * factor);
}

inline Point clampedCentre(Point centre)
{
    return {std::clamp(centre.x, 12.0, 588.0), std::clamp(centre.y, 12.0, 836.0)};
}

// A pinch's end: the size times its magnification (unchanged without one), clamped; the turn added,
// never wrapped.
inline double pinchedSize(double size, std::optional<double> magnification)
{
    return clampedSize(size * magnification.value_or(1));
}
inline double pinchedRotation(double rotation, std::optional<double> degrees)
{
    return rotation + degrees.value_or(0);
}

} // namespace StickerRules
