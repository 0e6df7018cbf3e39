#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <QUuid>

#include <cstdint>

struct CutGeometry;

// Where a gift's tape goes, and the seed of its torn ends.
namespace TapePlacement {

// FNV-like over the id's 16 bytes in textual order, from a basis of our own, then mixed once more.
std::uint64_t seed(const QUuid &id);

// The strip's frame on a gift, in the picture frame's coordinates (origin top-left).
struct Frame {
    QSizeF size;     // clamp(0.42 w, 46 s, 92 s) × 19 s
    QPointF centre;  // above the cut's top, shifted by the gift's tape offset
    double angle = 0; // degrees, clockwise, about the centre

    // Maps the strip's own coordinates (0, 0, size) into the picture frame.
    QTransform transform() const;
    // The strip's rectangle turned into place, for hit testing.
    QPainterPath outline() const;
};

// The strip's width on a picture frame that wide: clamp(0.42 w, 46 s, 92 s).
double stripWidth(double frameWidth, double s);

// frameWidth is the picture frame's width in view points, s the sheet scale; tapeAngle in degrees
// and tapeOffset as stored with the gift.
Frame frame(double frameWidth, double s, const CutGeometry &cut, double tapeAngle, double tapeOffset);

} // namespace TapePlacement
