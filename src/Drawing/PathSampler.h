#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

// Points and headings along a path by arc length. Curves are measured on their flattened form.
namespace PathSampler {

// Where the path has got to after a fraction of its length, and the direction of travel there in
// radians (y down).
struct Pose {
    QPointF point;
    double angle = 0;
};

// A path flattened and measured once, for sampling it many times.
struct Measured {
    QList<QPolygonF> polygons;
    double total = 0;    // the flattened length
    QPointF start;       // the first element
    bool empty = true;   // no elements at all
};
Measured measure(const QPainterPath &path);

// The path's first `fraction` of length (clamped to 0…1): empty for 0, a non-finite fraction or a
// path without elements; a path of no length gives its first point alone.
QPainterPath trimmed(const QPainterPath &path, double fraction);
QPainterPath trimmed(const Measured &path, double fraction);

// The pose at t (clamped to 0.002…1), the heading taken over the last 3 % of the length;
// (0, 0) and angle 0 on an empty path, angle 0 where the two ends coincide.
Pose pose(const QPainterPath &path, double t);
Pose pose(const Measured &path, double t);

} // namespace PathSampler
