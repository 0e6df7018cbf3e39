/*
 * Draws a tape strip by clipping the style's pattern to the seeded outline and handing it to a
 * layer as a content callback. A strip at rest goes through a shared cache, a moving one straight
 * to the painter.
 */
#include "Drawing/TapeView.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/TapePainter.h"
#include "Drawing/TapeShape.h"

#include <QDataStream>
#include <QIODevice>
#include <QPainter>

namespace TapeView {

double opacity(TapeStyle style)
{
    return style == TapeStyle::scotch ? 1.0 : 0.9;
}

namespace {

// Strips at rest, a few hundred: a gift painted again puts its strip down without drawing it.
Layer::Cache &keptStrips()
{
    static Layer::Cache cache(6 * 1024 * 1024);
    return cache;
}

} // namespace

void paint(QPainter &painter, TapeStyle style, std::uint64_t seed, QSizeF size, bool keep)
{
    if (!PainterKit::drawable(size))
        return;
    const QRectF strip(QPointF(), size);
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.16f), 0.8, QPointF(0, 0.7)};
    const Layer::Content content = [&](QPainter &inner) {
        inner.setRenderHint(QPainter::Antialiasing);
        // The clip is set inside the layer, so opacity and shadow apply to the strip already torn.
        inner.setClipPath(TapeShape::path(seed, strip), Qt::IntersectClip);
        TapePainter::paint(inner, style, size);
    };
    if (!keep) {
        Layer::paint(painter, strip, opacity(style), shadow, content);
        return;
    }
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    // The key must hold whatever changes the content: style, seed and size. The shadow is constant
    // and the opacity follows from the style.
    out << int(style) << quint64(seed) << size;
    keptStrips().paint(painter, key, strip, opacity(style), shadow, content);
}

} // namespace TapeView
