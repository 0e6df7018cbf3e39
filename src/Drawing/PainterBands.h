#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QImage;
class QPainter;
class QPixmap;

// Large copies and fills cut in bands of a few device rows. Qt's raster engine hands a blend of 96
// clipped rows or more to its thread pool and waits for it; an item repainted through a clip of many
// small places (the flakes of a frame of snow) pays that hand-off many times for a few pixels. The
// bands give the same pixels. They are cut only while the painter merely translates (and pictures
// are one pixel a device pixel); otherwise the copy or fill is one call.
namespace PainterBands {

inline constexpr int rows = 16;

// Whether the painter only moves whole pictures of that pixel ratio by a translation.
bool applies(const QPainter &painter, double pixelRatio = 1);

void drawImage(QPainter &painter, QPointF at, const QImage &image);
void drawPixmap(QPainter &painter, QPointF at, const QPixmap &pixmap);
void fillRect(QPainter &painter, const QRectF &rect, const QColor &colour);

} // namespace PainterBands
