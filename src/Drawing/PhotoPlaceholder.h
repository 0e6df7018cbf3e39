#pragma once

#include <QPainterPath>
#include <QPointF>

// The picture glyph shown where a cut-out's picture is missing: a framed landscape, centred on a
// point, about `size` points tall as a symbol set at that font size would be. Even-odd.
namespace PhotoPlaceholder {

QPainterPath path(QPointF centre, double size);

} // namespace PhotoPlaceholder
