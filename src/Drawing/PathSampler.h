#pragma once

#include <QPainterPath>
#include <QPointF>

// Points and headings along a path by arc length. Curves are measured on their flattened form.
namespace PathSampler {

// Where the path has got to after a fraction of its length, and the direction of travel there in
// radians (y down).
struct Pose {
    QPointF point;
    double angle = 0;
};

// The path's first `fraction` of length (clamped to 0…1): empty for 0, a non-finite fraction or a
// path without elements; a path of no length gives its first point alone.
QPainterPath trimmed(const QPainterPath &path, double fraction);

// The pose at t (clamped to 0.002…1), the heading taken over the last 3 % of the length;
// (0, 0) and angle 0 on an empty path, angle 0 where the two ends coincide.
Pose pose(const QPainterPath &path, double t);

} // namespace PathSampler
