#pragma once

#include <QPainterPath>
#include <QRectF>

#include <cstdint>

// The outline of a tape strip in a rectangle: straight long edges and torn short ends, four teeth
// and four notches each, the same for the same seed. Non-zero rule.
namespace TapeShape {

QPainterPath path(std::uint64_t seed, const QRectF &rect);

} // namespace TapeShape
