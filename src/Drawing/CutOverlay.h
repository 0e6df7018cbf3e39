#pragma once

#include "Drawing/PathSampler.h"
#include "Model/Point.h"

#include <QPainterPath>
#include <QSizeF>

#include <vector>

class QPainter;

// One frame of the cutting animation over a gift's picture frame of `size` view points: the dashed
// guide, the white cut line grown to progress p, and the scissors riding the polygon, opening and
// closing `snips` times over the turn. The scissors keep 40 × 40 points at any sheet scale and are
// gone at p = 1. A list that is not a usable polygon cuts around the frame.
namespace CutOverlay {

inline constexpr QSizeF scissorsSize{40, 40};

// max(perimeter in view points / 16, 4).
double snips(const std::vector<Point> &points, QSizeF size);

// (now − start) / duration clamped to 0…1; 0 when that is not a number, 1 once an instant cut began.
double progress(double now, double start, double duration);

// What a frame shows, for a path and its snips computed once per cut.
struct Frame {
    QPainterPath cut;          // the path trimmed to p
    PathSampler::Pose pose;    // centre and heading of the scissors
    double openness = 0;       // |sin(π · snips · p)|
    bool showsScissors = true; // false at p = 1
};
Frame frame(const QPainterPath &path, double snips, double p);

// Paints the frame at progress p into (0, 0, size). The path's measures, the guide as device pixels
// (per transform) and the scissors glyph are kept between frames on raster painters; paintAfresh
// draws the same frame from scratch.
void paint(QPainter &painter, const QPainterPath &path, double snips, double p);
void paint(QPainter &painter, const std::vector<Point> &points, QSizeF size, double p);
void paintAfresh(QPainter &painter, const QPainterPath &path, double snips, double p);

} // namespace CutOverlay
