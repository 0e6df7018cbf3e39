#pragma once

#include <QPainterPath>
#include <QPointF>

// The picture glyph shown where a cut-out's picture is missing: the "photo" symbol at font size
// `size`, centred on a point.
namespace PhotoPlaceholder {

QPainterPath path(QPointF centre, double size);

} // namespace PhotoPlaceholder
