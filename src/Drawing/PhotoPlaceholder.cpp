#include "Drawing/PhotoPlaceholder.h"

#include "Drawing/PainterKit.h"

namespace PhotoPlaceholder {

QPainterPath path(QPointF centre, double size)
{
    // A frame 1.2 × 0.9 of the size with a rounded border, two hills and a sun inside.
    const double w = 1.2 * size;
    const double h = 0.9 * size;
    const QRectF outer(centre.x() - w / 2, centre.y() - h / 2, w, h);
    const double line = 0.09 * size;
    const QRectF inner = outer.adjusted(line, line, -line, -line);
    QPainterPath glyph;
    glyph.addRoundedRect(outer, 0.16 * size, 0.16 * size);
    glyph.addRoundedRect(inner, 0.08 * size, 0.08 * size);
    const double l = inner.left();
    const double t = inner.top();
    const double iw = inner.width();
    const double ih = inner.height();
    const double base = inner.bottom() - 0.1 * ih;
    QPolygonF hills;
    hills << QPointF(l + 0.08 * iw, base) << QPointF(l + 0.35 * iw, t + 0.35 * ih) << QPointF(l + 0.52 * iw, t + 0.6 * ih)
          << QPointF(l + 0.68 * iw, t + 0.45 * ih) << QPointF(inner.right() - 0.08 * iw, base);
    glyph.addPolygon(hills);
    glyph.closeSubpath();
    glyph.addEllipse(QPointF(inner.right() - 0.22 * iw, t + 0.25 * ih), 0.1 * ih, 0.1 * ih);
    return PainterKit::evenOdd(glyph);
}

} // namespace PhotoPlaceholder
