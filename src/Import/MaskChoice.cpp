#include "Import/MaskChoice.h"

#include "Import/ScissorPath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace MaskChoice {

namespace {

constexpr double leastCertainty = 0.76; // mean answer of the network over its subject
constexpr double speck = 0.002;         // of the picture: a part smaller than this is noise
constexpr double minorPart = 0.15;      // of the largest part: a smaller one apart from it is left out
constexpr double attached = 0.03;       // of the longer side: a part this close to the largest belongs to it
constexpr double leadingShare = 0.6;    // of the kept regions, in the largest one and those close to it
constexpr double heldShare = 0.95;      // of the learned subject, inside the thing's hull
constexpr double largerBy = 1.05;       // the thing's hull over the learned subject's
constexpr double apartBorder = 0.02;    // of the border ring, at most, inside a thing that stands apart
constexpr double blockSolidity = 0.95;  // a thing reaching the edges: its area over its hull's

// Regions of the mask, 8-connected: a label per pixel (0 outside) and each part's size, from label 1.
struct Regions {
    std::vector<int> label;
    std::vector<std::size_t> size{0};
};

Regions regionsOf(const SubjectMasker::Mask &mask)
{
    const int w = mask.width;
    const int h = mask.height;
    Regions regions;
    regions.label.assign(mask.bytes.size(), 0);
    std::vector<int> pending;
    for (int start = 0; start < w * h; ++start) {
        if (mask.bytes[start] == 0 || regions.label[start] != 0)
            continue;
        const int id = static_cast<int>(regions.size.size());
        regions.size.push_back(0);
        regions.label[start] = id;
        pending.push_back(start);
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            ++regions.size[id];
            const int x = at % w;
            const int y = at / w;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const int next = ny * w + nx;
                    if (mask.bytes[next] != 0 && regions.label[next] == 0) {
                        regions.label[next] = id;
                        pending.push_back(next);
                    }
                }
            }
        }
    }
    return regions;
}

// For each part, whether it comes within reach (in pixels, 8-connected steps) of the part numbered from.
std::vector<bool> near(const SubjectMasker::Mask &mask, const Regions &regions, int from, int reach)
{
    const int w = mask.width;
    const int h = mask.height;
    std::vector<int> steps(regions.label.size(), -1);
    std::vector<int> ring;
    for (int i = 0; i < w * h; ++i) {
        if (regions.label[i] == from) {
            steps[i] = 0;
            ring.push_back(i);
        }
    }
    std::vector<bool> reached(regions.size.size(), false);
    for (int step = 1; step <= reach && !ring.empty(); ++step) {
        std::vector<int> next;
        for (const int at : ring) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = at % w + dx;
                    const int ny = at / w + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || steps[ny * w + nx] >= 0)
                        continue;
                    steps[ny * w + nx] = step;
                    reached[static_cast<std::size_t>(regions.label[ny * w + nx])] = true;
                    next.push_back(ny * w + nx);
                }
            }
        }
        ring = std::move(next);
    }
    return reached;
}

// The convex hull of a mask's pixels, in cells; empty without any.
ScissorPath::Polygon hullOf(const SubjectMasker::Mask &mask)
{
    ScissorPath::Polygon ends;
    for (int y = 0; y < mask.height; ++y) {
        const std::uint8_t *row = mask.bytes.data() + static_cast<std::size_t>(y) * mask.width;
        int first = -1, last = -1;
        for (int x = 0; x < mask.width; ++x) {
            if (row[x] != 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0) {
            ends.push_back({double(first), double(y)});
            ends.push_back({last + 1.0, double(y)});
            ends.push_back({double(first), y + 1.0});
            ends.push_back({last + 1.0, y + 1.0});
        }
    }
    return ScissorPath::convexHull(ends);
}

// Whether p lies inside the convex polygon, either way round.
bool inside(const ScissorPath::Polygon &hull, ScissorPath::Point p)
{
    int sign = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const ScissorPath::Point a = hull[i];
        const ScissorPath::Point b = hull[(i + 1) % hull.size()];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (side != 0 && sign != 0 && side != sign)
            return false;
        sign = side != 0 ? side : sign;
    }
    return hull.size() >= 3;
}

std::size_t count(const SubjectMasker::Mask &mask)
{
    return static_cast<std::size_t>(std::count_if(mask.bytes.begin(), mask.bytes.end(), [](auto b) { return b != 0; }));
}

// Share of the border ring, one cell thick, inside the mask.
double borderShare(const SubjectMasker::Mask &mask)
{
    const int w = mask.width;
    const int h = mask.height;
    std::size_t ring = 0, in = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (y != 0 && y != h - 1 && x != 0 && x != w - 1)
                continue;
            ++ring;
            in += mask.bytes[static_cast<std::size_t>(y) * w + x] != 0;
        }
    }
    return ring ? static_cast<double>(in) / static_cast<double>(ring) : 0;
}

// The mask at another size, each cell taking the nearest one.
SubjectMasker::Mask resized(const SubjectMasker::Mask &mask, int width, int height)
{
    SubjectMasker::Mask out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0),
                            mask.certainty};
    for (int y = 0; y < height; ++y) {
        const int sy = std::min(mask.height - 1, y * mask.height / height);
        for (int x = 0; x < width; ++x)
            out.bytes[static_cast<std::size_t>(y) * width + x] =
                mask.bytes[static_cast<std::size_t>(sy) * mask.width + std::min(mask.width - 1, x * mask.width / width)];
    }
    return out;
}

bool whole(const SubjectMasker::Mask &mask)
{
    return mask.width > 0 && mask.height > 0 &&
           mask.bytes.size() >= static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height);
}

} // namespace

SubjectMasker::Mask thing(const SubjectMasker::Mask &subject, const SubjectMasker::Mask &onPlainGround)
{
    if (!whole(subject) || !whole(onPlainGround))
        return subject;
    const SubjectMasker::Mask ground = resized(onPlainGround, subject.width, subject.height);
    const ScissorPath::Polygon outer = hullOf(ground);
    const double outerArea = ScissorPath::area(outer);
    const double innerArea = ScissorPath::area(hullOf(subject));
    const std::size_t cells = count(ground);
    if (outer.size() < 3 || cells == 0 || !(outerArea >= largerBy * innerArea))
        return subject;
    std::size_t held = 0, all = 0;
    for (int y = 0; y < subject.height; ++y) {
        for (int x = 0; x < subject.width; ++x) {
            if (subject.bytes[static_cast<std::size_t>(y) * subject.width + x] == 0)
                continue;
            ++all;
            held += inside(outer, {x + 0.5, y + 0.5});
        }
    }
    const bool holds = static_cast<double>(held) >= heldShare * static_cast<double>(all);
    const bool apart =
        borderShare(ground) <= apartBorder || static_cast<double>(cells) >= blockSolidity * outerArea;
    if (!holds || !apart)
        return subject;
    SubjectMasker::Mask chosen = ground;
    chosen.certainty = subject.certainty;
    return chosen;
}

std::optional<SubjectMasker::Mask> subject(const SubjectMasker::Mask &learned)
{
    const std::size_t cells = static_cast<std::size_t>(std::max(0, learned.width)) *
                              static_cast<std::size_t>(std::max(0, learned.height));
    if (cells == 0 || learned.bytes.size() < cells || !(learned.certainty >= leastCertainty))
        return std::nullopt;
    SubjectMasker::Mask mask = learned;
    mask.bytes.resize(cells);
    const Regions regions = regionsOf(mask);
    const auto largest = std::max_element(regions.size.begin(), regions.size.end());
    const double lead = static_cast<double>(*largest);
    if (lead < speck * static_cast<double>(cells))
        return std::nullopt;

    const int reach = static_cast<int>(std::lround(attached * std::max(mask.width, mask.height)));
    const std::vector<bool> close =
        near(mask, regions, static_cast<int>(largest - regions.size.begin()), std::max(1, reach));
    std::vector<bool> kept(regions.size.size(), false);
    double leading = 0;
    double all = 0;
    for (std::size_t id = 1; id < regions.size.size(); ++id) {
        const double size = static_cast<double>(regions.size[id]);
        const bool joined = id == static_cast<std::size_t>(largest - regions.size.begin()) || close[id];
        kept[id] = joined || (size >= minorPart * lead && size >= speck * static_cast<double>(cells));
        leading += joined ? size : 0;
        all += kept[id] ? size : 0;
    }
    if (leading < leadingShare * all)
        return std::nullopt;
    for (std::size_t i = 0; i < cells; ++i)
        mask.bytes[i] = kept[static_cast<std::size_t>(regions.label[i])] ? 255 : 0;
    return mask;
}

} // namespace MaskChoice
