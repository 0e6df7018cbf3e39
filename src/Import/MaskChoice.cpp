#include "Import/MaskChoice.h"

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
constexpr double leadingShare = 0.6;    // of the kept parts, in the largest one and those close to it

// Parts of the mask, 8-connected: a label per pixel (0 outside) and each part's size, from label 1.
struct Parts {
    std::vector<int> label;
    std::vector<std::size_t> size{0};
};

Parts partsOf(const SubjectMasker::Mask &mask)
{
    const int w = mask.width;
    const int h = mask.height;
    Parts parts;
    parts.label.assign(mask.bytes.size(), 0);
    std::vector<int> pending;
    for (int start = 0; start < w * h; ++start) {
        if (mask.bytes[start] == 0 || parts.label[start] != 0)
            continue;
        const int id = static_cast<int>(parts.size.size());
        parts.size.push_back(0);
        parts.label[start] = id;
        pending.push_back(start);
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            ++parts.size[id];
            const int x = at % w;
            const int y = at / w;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const int next = ny * w + nx;
                    if (mask.bytes[next] != 0 && parts.label[next] == 0) {
                        parts.label[next] = id;
                        pending.push_back(next);
                    }
                }
            }
        }
    }
    return parts;
}

// For each part, whether it comes within reach (in pixels, 8-connected steps) of the part numbered from.
std::vector<bool> near(const SubjectMasker::Mask &mask, const Parts &parts, int from, int reach)
{
    const int w = mask.width;
    const int h = mask.height;
    std::vector<int> steps(parts.label.size(), -1);
    std::vector<int> ring;
    for (int i = 0; i < w * h; ++i) {
        if (parts.label[i] == from) {
            steps[i] = 0;
            ring.push_back(i);
        }
    }
    std::vector<bool> reached(parts.size.size(), false);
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
                    reached[static_cast<std::size_t>(parts.label[ny * w + nx])] = true;
                    next.push_back(ny * w + nx);
                }
            }
        }
        ring = std::move(next);
    }
    return reached;
}

} // namespace

std::optional<SubjectMasker::Mask> subject(const SubjectMasker::Mask &learned)
{
    const std::size_t cells = static_cast<std::size_t>(std::max(0, learned.width)) *
                              static_cast<std::size_t>(std::max(0, learned.height));
    if (cells == 0 || learned.bytes.size() < cells || !(learned.certainty >= leastCertainty))
        return std::nullopt;
    SubjectMasker::Mask mask = learned;
    mask.bytes.resize(cells);
    const Parts parts = partsOf(mask);
    const auto largest = std::max_element(parts.size.begin(), parts.size.end());
    const double lead = static_cast<double>(*largest);
    if (lead < speck * static_cast<double>(cells))
        return std::nullopt;

    const int reach = static_cast<int>(std::lround(attached * std::max(mask.width, mask.height)));
    const std::vector<bool> close =
        near(mask, parts, static_cast<int>(largest - parts.size.begin()), std::max(1, reach));
    std::vector<bool> kept(parts.size.size(), false);
    double leading = 0;
    double all = 0;
    for (std::size_t id = 1; id < parts.size.size(); ++id) {
        const double size = static_cast<double>(parts.size[id]);
        const bool joined = id == static_cast<std::size_t>(largest - parts.size.begin()) || close[id];
        kept[id] = joined || (size >= minorPart * lead && size >= speck * static_cast<double>(cells));
        leading += joined ? size : 0;
        all += kept[id] ? size : 0;
    }
    if (leading < leadingShare * all)
        return std::nullopt;
    for (std::size_t i = 0; i < cells; ++i)
        mask.bytes[i] = kept[static_cast<std::size_t>(parts.label[i])] ? 255 : 0;
    return mask;
}

} // namespace MaskChoice
