/*
 * Traces the closed right triangle over a rectangle's upper-left half, its long side running from
 * top-right to bottom-left.
 */
#include "Drawing/FoldFlapShape.h"

namespace FoldFlapShape {

QPainterPath path(const QRectF &rect)
{
    QPainterPath triangle;
    triangle.moveTo(rect.left(), rect.top());
    triangle.lineTo(rect.right(), rect.top());
    triangle.lineTo(rect.left(), rect.bottom());
    triangle.closeSubpath();
    return triangle;
}

} // namespace FoldFlapShape
