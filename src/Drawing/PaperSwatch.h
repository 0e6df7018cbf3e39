#pragma once

#include "Model/WishList.h"

#include <QColor>
#include <QFont>
#include <QSizeF>

class QPainter;
class QPaintDevice;

// The small paper tile that picks a style: the paper in a 50 × 66 rounded tile with a border and
// a shadow, and its name below. Fixed point sizes; the sheet scale does not apply.
namespace PaperSwatch {

inline constexpr QSizeF tileSize{50, 66};
inline constexpr double spacing = 5;
inline constexpr double cornerRadius = 3;
// The tile's scale when selected; the caller animates towards it and passes the live value.
inline constexpr double selectedScale = 1.06;

// The tile in (0, 0, 50, 66), scaled by `scale` about its centre.
void paintTile(QPainter &painter, PaperStyle style, bool selected, double scale);

// The tile above its caption, both centred in a stack of stackSize(); the whole is the hit area.
QSizeF stackSize(PaperStyle style, const QFont &captionFont, const QPaintDevice &device);
void paint(QPainter &painter, PaperStyle style, bool selected, double scale, const QFont &captionFont,
           const QColor &captionColor);

} // namespace PaperSwatch
