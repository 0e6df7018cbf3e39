/*
 * Splits tall image copies and fills into successive strips of at most 16 rows, and passes short
 * or otherwise transformed ones to QPainter in one call.
 */
#include "Drawing/PainterBands.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace PainterBands {

// Transform types are ordered by complexity, so this accepts the identity and pure translations
// only.
bool applies(const QPainter &painter, double pixelRatio)
{
    return painter.deviceTransform().type() <= QTransform::TxTranslate && pixelRatio == 1;
}

void drawImage(QPainter &painter, QPointF at, const QImage &image)
{
    if (image.isNull())
        return;
    if (image.height() <= rows || !applies(painter, image.devicePixelRatio())) {
        painter.drawImage(at, image);
        return;
    }
    for (int top = 0; top < image.height(); top += rows) {
        // The last band takes what remains: 40 rows are cut into 16, 16 and 8.
        const QRectF source(0, top, image.width(), std::min(rows, image.height() - top));
        painter.drawImage(source.translated(at), image, source);
    }
}

void drawPixmap(QPainter &painter, QPointF at, const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    if (pixmap.height() <= rows || !applies(painter, pixmap.devicePixelRatio())) {
        painter.drawPixmap(at, pixmap);
        return;
    }
    for (int top = 0; top < pixmap.height(); top += rows) {
        const QRectF source(0, top, pixmap.width(), std::min(rows, pixmap.height() - top));
        painter.drawPixmap(source.translated(at), pixmap, source);
    }
}

void fillRect(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    if (!applies(painter) || rect.height() <= rows) {
        painter.fillRect(rect, colour);
        return;
    }
    // Cut on whole device rows, so that no band edge is left half covered.
    const double dy = painter.deviceTransform().dy();
    double top = rect.top();
    while (top < rect.bottom()) {
        // The cut is floored in device space and brought back to logical units. With dy = 0.5 and
        // top = 0.2, floor(16.7) - 0.5 gives 15.5, which is device row 16; later bands are 16 rows
        // each. A band before the last advances by more than 15 rows, so the loop ends.
        const double next = std::min(rect.bottom(), std::floor(top + dy + rows) - dy);
        painter.fillRect(QRectF(rect.left(), top, rect.width(), next - top), colour);
        top = next;
    }
}

} // namespace PainterBands
