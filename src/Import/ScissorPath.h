#pragma once

#include "Support/SeededRandom.h"

#include <cstdint>
#include <optional>
#include <vector>

// Geometry of a hand cut: the scissor polygon around a subject or a rough rectangle, and measures
// of cut polygons. Pure functions; every irregularity comes from the seed.
namespace ScissorPath {

// Exact equality, unlike QPointF.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point &) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect &) const = default;
};

// Implicitly closed: the last point joins the first.
using Polygon = std::vector<Point>;

// Cut around subject points given in pixels of a width × height picture; normalised to 0…1, y down.
// None when the subject is unusable: too few points, a side of 4 or less, collinear, filling the
// picture in both directions, or covering less than 2 % of it.
std::optional<Polygon> aroundSubject(const Polygon &points, double width, double height, std::uint64_t seed);

// A slightly crooked rectangle close to the picture's edges, with one or two corners cut off;
// normalised, never empty.
Polygon roughRectangle(double width, double height, std::uint64_t seed);

// Monotone chain; starts at the smallest point by (x, y), collinear points dropped.
Polygon convexHull(const Polygon &points);

// Ramer–Douglas–Peucker on a closed polygon, split at the point farthest from the first.
Polygon simplifyClosed(const Polygon &polygon, double tolerance);

// Adds jittered points along the edges longer than one pixel; advances rng.
Polygon wobble(const Polygon &polygon, double maxDim, double jitter, SeededRandom &rng);

// Divides by the size and clamps each coordinate to [0, 1].
Polygon normalize(const Polygon &points, double width, double height);

// Zero rectangle for no points.
Rect bounds(const Polygon &points);

// Shoelace area, non-negative; 0 below 3 points.
double area(const Polygon &polygon);

// Length of the closed normalised polygon at width × height; 2·(width + height) below 2 points.
double perimeter(const Polygon &polygon, double width, double height);

// How many times round the box around it an outline a cut shows may go: a cut goes round it once (a
// hull, wobbled a little), a shape with a few deep notches twice or three times.
inline constexpr double mostRoundsOfItsBox = 4;

// An outline from elsewhere as a cut: one longer than mostRoundsOfItsBox times round its box (points
// thrown anywhere, crossing itself; drawing it costs in proportion to its length) becomes its convex
// hull, as a cut round a subject is; any other, and one with a coordinate that is not finite, stays as
// it is.
Polygon asCut(const Polygon &outline);

} // namespace ScissorPath
