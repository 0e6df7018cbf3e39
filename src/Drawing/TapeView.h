#pragma once

#include "Model/WishList.h"

#include <QSizeF>

#include <cstdint>

class QPainter;

// A whole tape strip in (0, 0, size): the style's look cut to the torn outline of the seed, put
// down as one group (scotch whole, every other style at 0.9) over a faint shadow. The finished strip is
// kept to be put down again under the same transform, unless told (a strip that moves).
namespace TapeView {

void paint(QPainter &painter, TapeStyle style, std::uint64_t seed, QSizeF size, bool keep = true);

// The strip's group opacity.
double opacity(TapeStyle style);

} // namespace TapeView
