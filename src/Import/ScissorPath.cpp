/*
 * Builds cut outlines in picture pixels and scales them to 0…1 as the last step. Around a subject,
 * the points become a hull, are widened, thinned out and then roughened; the rough rectangle goes
 * straight from its corners to the roughening. One generator made from the seed is passed along,
 * so the order and number of draws are part of the result: adding or moving one changes the
 * outlines of existing seeds. The measures at the end serve both these steps and outlines handed
 * in from outside.
 */
#include "Import/ScissorPath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace ScissorPath {

namespace {

double length(double dx, double dy)
{
    return std::sqrt(dx * dx + dy * dy);
}

double distance(const Point &a, const Point &b)
{
    return length(b.x - a.x, b.y - a.y);
}

// Twice the signed area of the triangle o, a, b; the sign tells which way the path turns at a, and
// zero means a straight line. (0,0), (1,0), (1,1) gives 1.
double cross(const Point &o, const Point &a, const Point &b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The order of arguments matters: std::max returns its first one when the comparison fails, as it
// does for NaN.
double clamp01(double v)
{
    // NaN ends at 0.
    return std::min(1.0, std::max(0.0, v));
}

// Open polyline; keeps both ends.
Polygon rdp(const Polygon &points, double tolerance)
{
    const std::size_t n = points.size();
    if (n < 3)
        return points;
    const Point a = points.front();
    const Point b = points.back();
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double g = dx * dx + dy * dy;

    double largest = -std::numeric_limits<double>::infinity();
    std::size_t index = 0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Point &p = points[i];
        double d;
        if (g > 0) {
            // Clamping t measures to the segment, not to the endless line: from (0,0) to (10,0),
            // the point (12,3) has t = 1.2, cut to 1, and lies about 3.6 away instead of 3.
            const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / g, 0.0, 1.0);
            d = length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
        } else {
            d = distance(p, a);
        }
        if (d > largest) {
            largest = d;
            index = i;
        }
    }
    if (!(largest > tolerance))
        return {a, b};

    // index lies strictly between the ends here, so both halves are shorter than points and the
    // recursion ends. The point at index belongs to both, hence the pop_back below.
    Polygon left =
        rdp(Polygon(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(index) + 1), tolerance);
    const Polygon right =
        rdp(Polygon(points.begin() + static_cast<std::ptrdiff_t>(index), points.end()), tolerance);
    left.pop_back();
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

} // namespace

std::optional<Polygon> aroundSubject(const Polygon &points, double width, double height, std::uint64_t seed)
{
    const double w = width;
    const double h = height;
    // Written as negations so that a NaN side is refused too.
    if (points.size() <= 2 || !(w > 4) || !(h > 4))
        return std::nullopt;
    const Polygon hull = convexHull(points);
    if (hull.size() < 3)
        return std::nullopt;
    const Rect b = bounds(hull);
    if (b.width > 0.93 * w && b.height > 0.93 * h)
        return std::nullopt;
    if (area(hull) < 0.02 * w * h)
        return std::nullopt;

    SeededRandom rng(seed);
    const double maxDim = std::max(w, h);
    const double r = maxDim * rng.uniform(0.035, 0.055);

    Polygon ring;
    ring.reserve(hull.size() * 12);
    // Twelve points on a circle round each hull point, whose common hull is the subject's hull
    // widened by about r. Halfway between two of them the margin is smallest, r · cos 15°, about
    // 0.97 r.
    for (const Point &p : hull) {
        for (int k = 0; k < 12; ++k) {
            const double theta = 2.0 * std::numbers::pi * k / 12.0;
            ring.push_back({p.x + r * std::cos(theta), p.y + r * std::sin(theta)});
        }
    }
    const Polygon dilated = convexHull(ring);
    // Thinning may take up to 0.38 r off that margin and the wobble 0.22 r, 0.60 r together, so
    // the cut stays outside the subject's hull until it is clamped to the picture. Larger factors
    // could cut into it.
    const Polygon simple = simplifyClosed(dilated, 0.38 * r);
    const Polygon wobbled = wobble(simple, maxDim, 0.22 * r, rng);
    return normalize(wobbled, w, h);
}

Polygon roughRectangle(double width, double height, std::uint64_t seed)
{
    const double w = width;
    const double h = height;
    SeededRandom rng(seed);
    const double m = std::min(w, h);
    auto inset = [&] { return m * rng.uniform(0.006, 0.028); };

    // Declarators are evaluated from left to right, so each inset gets the same draw for the same
    // seed.
    const double i1 = inset(), i2 = inset(), i3 = inset(), i4 = inset();
    const double i5 = inset(), i6 = inset(), i7 = inset(), i8 = inset();
    const Point corners[4] = {{i1, i2}, {w - i3, i4}, {w - i5, h - i6}, {i7, h - i8}};

    // Relies on unit() staying below 1: an index of 4 would match no corner.
    const int first = static_cast<int>(4 * rng.unit());
    // -1 matches no corner. A second draw equal to the first leaves just one corner cut.
    int second = -1;
    if (rng.unit() < 0.45)
        second = static_cast<int>(4 * rng.unit());

    // From c towards target by at most the whole way.
    auto toward = [](const Point &c, const Point &target, double by) {
        const double len = distance(c, target);
        // Two corners can coincide in a picture without extent; returning c avoids dividing by
        // zero.
        if (!(len > 0))
            return c;
        const double t = std::min(by / len, 1.0);
        return Point{c.x + t * (target.x - c.x), c.y + t * (target.y - c.y)};
    };

    Polygon outline;
    for (int i = 0; i < 4; ++i) {
        const Point &c = corners[i];
        if (i != first && i != second) {
            outline.push_back(c);
            continue;
        }
        const Point &prev = corners[(i + 3) % 4];
        const Point &next = corners[(i + 1) % 4];
        const double d = m * rng.uniform(0.04, 0.09);
        const Point a = toward(c, prev, d);
        const double f = rng.uniform(0.7, 1.3);
        // The factor f makes the cut slant: with d = 50 and f = 1.2 it leaves the edge 50 before
        // the corner and meets the next one 60 after it. The corner itself is dropped, and a goes
        // before b to keep the direction round the outline.
        const Point b = toward(c, next, f * d);
        outline.push_back(a);
        outline.push_back(b);
    }

    const double maxDim = std::max(w, h);
    return normalize(wobble(outline, maxDim, 0.0045 * maxDim, rng), w, h);
}

Polygon convexHull(const Polygon &points)
{
    Polygon sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Point &a, const Point &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (sorted.size() < 3)
        return sorted;

    auto chain = [](auto begin, auto end) {
        Polygon c;
        for (auto it = begin; it != end; ++it) {
            // Drops the last point while it makes no strict left turn, which also removes
            // duplicates and points along a straight edge.
            while (c.size() >= 2 && cross(c[c.size() - 2], c.back(), *it) <= 0)
                c.pop_back();
            c.push_back(*it);
        }
        return c;
    };
    Polygon lower = chain(sorted.cbegin(), sorted.cend());
    const Polygon upper = chain(sorted.crbegin(), sorted.crend());
    // Each chain ends on the point the other begins with, so each gives up its last. Points all on
    // one line leave just two, which aroundSubject() refuses.
    lower.pop_back();
    lower.insert(lower.end(), upper.begin(), upper.end() - 1);
    return lower;
}

Polygon simplifyClosed(const Polygon &polygon, double tolerance)
{
    const std::size_t n = polygon.size();
    if (n <= 4)
        return polygon;
    std::size_t c = 0;
    double farthest = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = distance(polygon[0], polygon[i]);
        if (d > farthest) {
            farthest = d;
            c = i;
        }
    }
    // No point lies away from the first, so there is no second end to split at.
    if (c == 0)
        return polygon;

    const auto split = polygon.begin() + static_cast<std::ptrdiff_t>(c);
    // rdp() works on open lines, so the ring is cut into two that share both ends: from the first
    // point to c, and from c back to the first. Both of these points survive.
    Polygon a = rdp(Polygon(polygon.begin(), split + 1), tolerance);
    Polygon tail(split, polygon.end());
    tail.push_back(polygon[0]);
    const Polygon b = rdp(tail, tolerance);

    a.pop_back();
    a.insert(a.end(), b.begin(), b.end() - 1);
    // Fewer than three points enclose nothing, so a tolerance too coarse for the shape leaves it
    // unchanged.
    return a.size() > 2 ? a : polygon;
}

Polygon wobble(const Polygon &polygon, double maxDim, double jitter, SeededRandom &rng)
{
    Polygon out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point &p = polygon[i];
        const Point &q = polygon[(i + 1) % n];
        out.push_back(p);
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double len = length(dx, dy);
        if (!(len > 1))
            continue;
        // Drawn before the edge is known to be long enough, so an edge that gets no points still
        // advances rng.
        const double step = maxDim * rng.uniform(0.07, 0.15);
        const double ratio = len / step;
        if (!(ratio >= 1))
            continue;
        // An edge of 1000 with a step of 300 gives k = 3, three extra points at about a quarter,
        // half and three quarters of it.
        const long k = static_cast<long>(ratio);
        const double nx = -dy / len;
        const double ny = dx / len;
        for (long j = 1; j <= k; ++j) {
            const double t = rng.uniform(-0.08, 0.08);
            const double o = rng.uniform(-jitter, jitter);
            // t shifts a point by at most 0.08 of a part, so the points keep their order along the
            // edge and stay off its corners.
            const double f = (static_cast<double>(j) + t) / static_cast<double>(k + 1);
            out.push_back({p.x + f * dx + o * nx, p.y + f * dy + o * ny});
        }
    }
    return out;
}

Polygon normalize(const Polygon &points, double width, double height)
{
    Polygon out;
    out.reserve(points.size());
    for (const Point &p : points)
        out.push_back({clamp01(p.x / width), clamp01(p.y / height)});
    return out;
}

Rect bounds(const Polygon &points)
{
    if (points.empty())
        return {};
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const Point &p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

double area(const Polygon &polygon)
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point &a = polygon[i];
        const Point &b = polygon[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    // The sign of the sum only tells the direction of travel; the unit square sums to 2 or -2 and
    // has area 1.
    return std::abs(sum) / 2;
}

double perimeter(const Polygon &polygon, double width, double height)
{
    const std::size_t n = polygon.size();
    if (n < 2)
        return 2 * (width + height);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point &a = polygon[i];
        const Point &b = polygon[(i + 1) % n];
        // Scaled before measuring, as the sides may differ: a step of (0.5, 0.5) at 600 × 800 is
        // (300, 400), so 500 long.
        sum += length((b.x - a.x) * width, (b.y - a.y) * height);
    }
    return sum;
}

Polygon asCut(const Polygon &outline)
{
    if (outline.size() < 3)
        return outline;
    const Rect box = bounds(outline);
    // In a box of 1 × 1 the limit is 4 · 4 = 16. The negated comparison also returns outlines with
    // NaN or infinite coordinates here, before they reach the sort in convexHull(), which needs a
    // consistent order.
    if (!(perimeter(outline, 1, 1) > mostRoundsOfItsBox * 2 * (box.width + box.height)))
        return outline;
    return convexHull(outline);
}

} // namespace ScissorPath
