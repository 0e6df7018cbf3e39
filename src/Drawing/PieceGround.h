#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

// The ground of a cut piece (paper, picture stretched over it, overlay grain) rendered once at the
// pixels its frame covers and kept for the next paints: a large photo scaled well and a blended
// grain cost milliseconds, a kept image a fraction of one. Shared by every painter; any thread.
namespace PieceGround {

// The ground of a frame of size points at pixels; null when the pixels are beyond what is worth
// keeping (the caller then draws directly).
QImage at(const QImage &picture, QSizeF size, QSize pixels);

// Renders the ground into (0, 0, size) of a painter: the same three layers, drawn directly.
void render(QPainter &painter, const QImage &picture, QSizeF size);

// Drops every kept ground.
void clear();

} // namespace PieceGround
