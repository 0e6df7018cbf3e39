#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <array>
#include <cstdint>

// The rough-cut outline of a letter's paper scrap: seven corners jittered inside the rectangle.
namespace RoughRect {

// The corners in drawing order, from a generator seeded with seed + 7; twelve draws, x before y.
std::array<QPointF, 7> corners(const QRectF &rect, std::uint64_t seed);

// The closed outline through the corners, straight between them, to fill with the winding rule.
QPainterPath path(const QRectF &rect, std::uint64_t seed);

} // namespace RoughRect
