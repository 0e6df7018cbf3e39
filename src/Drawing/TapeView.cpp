#include "Drawing/TapeView.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/TapePainter.h"
#include "Drawing/TapeShape.h"

#include <QPainter>

namespace TapeView {

double opacity(TapeStyle style)
{
    return style == TapeStyle::scotch ? 1.0 : 0.9;
}

void paint(QPainter &painter, TapeStyle style, std::uint64_t seed, QSizeF size)
{
    if (!PainterKit::drawable(size))
        return;
    const QRectF strip(QPointF(), size);
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.16f), 0.8, QPointF(0, 0.7)};
    Layer::paint(painter, strip, opacity(style), shadow, [&](QPainter &inner) {
        inner.setRenderHint(QPainter::Antialiasing);
        inner.setClipPath(TapeShape::path(seed, strip), Qt::IntersectClip);
        TapePainter::paint(inner, style, size);
    });
}

} // namespace TapeView
