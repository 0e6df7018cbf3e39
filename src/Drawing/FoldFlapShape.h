#pragma once

#include <QPainterPath>
#include <QRectF>

// The flap of the folded corner: the triangle top-left, top-right, bottom-left of a rectangle.
namespace FoldFlapShape {

QPainterPath path(const QRectF &rect);

} // namespace FoldFlapShape
