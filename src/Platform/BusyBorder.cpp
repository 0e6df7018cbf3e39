#include "Platform/BusyBorder.h"

#include "Platform/GrabCutSteps.h"
#include "Platform/MaskScore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace BusyBorder {

using namespace GrabCutSteps;

namespace {

constexpr int seedSide = 120;          // longer side of the first cut from an inset rectangle
constexpr double inset = 0.05;         // of each side, the frame the rectangle leaves as background
constexpr std::array<double, 2> cueShares{0.15, 0.3}; // of the picture seeded as maybe subject
constexpr int cueIterations = 2;       // of a cut from the cue, the first included
constexpr double unlikelyShare = 0.4;  // of the picture, least likely by the cue, seeded as background
constexpr double confidence = 0.0;     // least score of a cut from the subject cue
constexpr double agreeing = 0.6;       // least share of another cut on the chosen one that widens it
constexpr double minSolidity = 0.5;    // of a usable cut: area over its convex hull's
constexpr double minCueSolidity = 0.75; // of a usable cut from the cue alone, which a cropped subject fails
constexpr double cueKept = 0.8;        // least share of the subject cue a usable cut holds
constexpr double salientKept = 0.9;    // least share of the saliency that makes the inset cut usable at once

// The rectangle inside the inset frame.
cv::Rect insetRect(const cv::Size &size)
{
    const int dx = std::max(1, static_cast<int>(std::lround(inset * size.width)));
    const int dy = std::max(1, static_cast<int>(std::lround(inset * size.height)));
    return {dx, dy, size.width - 2 * dx, size.height - 2 * dy};
}

// A busy border: a first cut from an inset rectangle on a smaller copy, carried up and iterated.
std::optional<cv::Mat> fromInsetRectangle(const cv::Mat &rgb, cv::Mat &bgModel, cv::Mat &fgModel)
{
    const cv::Mat seed = shrunk(rgb, seedSide);
    const cv::Rect rect = insetRect(seed.size());
    if (rect.width <= 0 || rect.height <= 0 || rect.area() < minSamples ||
        static_cast<int>(seed.total()) - rect.area() < minSamples)
        return std::nullopt;
    cv::Mat first(seed.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
    cv::grabCut(seed, first, rect, bgModel, fgModel, 1, cv::GC_INIT_WITH_RECT);
    // Nothing of the inside's own: more iterations, with no subject to learn from, find nothing either.
    if (cv::countNonZero(first & 1) == 0)
        return cv::Mat(rgb.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
    if (seed.size() == rgb.size()) {
        iterate(rgb, first, bgModel, fgModel, maxIterations - 1);
        return first;
    }
    // Carried up: the frame stays background, the rest is decided again from the first cut.
    cv::Mat gc(rgb.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
    gc(insetRect(rgb.size())).setTo(cv::GC_PR_BGD);
    gc.setTo(cv::GC_PR_FGD, subjectAt(first, rgb.size()) & (gc == cv::GC_PR_BGD));
    iterate(rgb, gc, bgModel, fgModel, maxIterations - 1);
    return gc;
}

// Share of a cue map above its mean inside the cut around a subject.
double shareInside(const cv::Mat &map, const cv::Mat &subject)
{
    const cv::Mat above = cv::max(map - cv::mean(map)[0], 0.0);
    const double total = cv::sum(above)[0];
    return total > 0 ? cv::sum(above.mul(cv::Mat_<float>(cutAround(subject))))[0] / total : 1.0;
}

// GrabCut from the subject cue: its most likely share of the picture may be the subject; the border
// ring and the least likely half are background.
std::optional<cv::Mat> fromCue(const cv::Mat &rgb, const cv::Mat &cue, double share, cv::Mat &bgModel,
                               cv::Mat &fgModel)
{
    std::vector<float> values(cue.begin<float>(), cue.end<float>());
    auto at = [&](double q) {
        const auto it = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
        std::nth_element(values.begin(), it, values.end());
        return *it;
    };
    const float high = at(1.0 - share);
    const float low = at(unlikelyShare);
    cv::Mat gc(rgb.size(), CV_8UC1, cv::Scalar(cv::GC_PR_BGD));
    gc.setTo(cv::GC_BGD, cue <= low);
    gc.setTo(cv::GC_PR_FGD, cue >= high);
    cv::rectangle(gc, cv::Rect(0, 0, gc.cols, gc.rows), cv::Scalar(cv::GC_BGD), 1);
    if (cv::countNonZero(gc == cv::GC_PR_FGD) < minSamples || cv::countNonZero(gc == cv::GC_BGD) < minSamples)
        return std::nullopt;
    cv::grabCut(rgb, gc, cv::Rect(), bgModel, fgModel, 1, cv::GC_INIT_WITH_MASK);
    if (cv::countNonZero(gc & 1) > 0)
        iterate(rgb, gc, bgModel, fgModel, cueIterations - 1);
    return gc;
}

struct Candidate {
    Cut cut;
    cv::Mat subject;             // the labels' subject without specks, 255 inside
    std::optional<double> score; // none when it cannot be the subject
    bool usable = false;         // compact, and its cut holds most of the subject cue
};

// The subject cue and edges at the rough size.
SubjectCues::Cues cuesAt(SubjectCues::Cues cues, const cv::Size &size)
{
    cv::resize(cues.subject, cues.subject, size, 0, 0, cv::INTER_AREA);
    cv::resize(cues.gradient, cues.gradient, size, 0, 0, cv::INTER_AREA);
    return cues;
}

// The cue maps at the rough size, their k-means seeded alike every time; the random state after them as
// before them.
SubjectCues::Cues cuesOf(const cv::Mat &rgb, const cv::Size &size)
{
    const cv::RNG before = cv::theRNG();
    cv::theRNG() = cv::RNG(0x5eed);
    SubjectCues::Cues cues = cuesAt(SubjectCues::of(rgb), size);
    cv::theRNG() = before;
    return cues;
}

Candidate judged(Cut cut, const SubjectCues::Cues &cues, double leastSolidity)
{
    Candidate c{std::move(cut), {}, {}, false};
    c.subject = largestParts(c.cut.labels);
    const MaskScore::Measures m = MaskScore::measure(c.subject, cues);
    c.score = MaskScore::of(m);
    c.usable = c.score && m.solidity >= leastSolidity && shareInside(cues.subject, c.subject) >= cueKept;
    return c;
}

// The cut from the inset rectangle (i = 0) or from the cue at its i-th share, seeded alike every time.
std::optional<Cut> cutFrom(size_t i, const cv::Mat &rough, const cv::Mat &cue)
{
    cv::theRNG() = cv::RNG(0x5eed + static_cast<std::uint64_t>(i));
    Cut cut;
    const std::optional<cv::Mat> labels = i == 0 ? fromInsetRectangle(rough, cut.bgModel, cut.fgModel)
                                                 : fromCue(rough, cue, cueShares[i - 1], cut.bgModel, cut.fgModel);
    if (!labels)
        return std::nullopt;
    cut.labels = *labels;
    return cut;
}

// Usable by its shape and the saliency alone, which cost far less than the cues together.
bool convincing(const cv::Mat &subject, const cv::Mat &salient)
{
    const MaskScore::Measures m = MaskScore::shape(subject);
    return MaskScore::of(m) && m.solidity >= minSolidity && shareInside(salient, subject) >= salientKept;
}

// Found, but in parts too far apart to be one compact subject.
bool scattered(const cv::Mat &subject)
{
    const MaskScore::Measures m = MaskScore::shape(subject);
    return m.area > 0 && m.solidity < minSolidity;
}

// The best-scoring usable cut above the confidence.
std::optional<size_t> chosen(const std::vector<Candidate> &all)
{
    std::optional<size_t> best;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].usable && *all[i].score >= confidence && (!best || *all[i].score > *all[*best].score))
            best = i;
    return best;
}

} // namespace

std::optional<Cut> subject(const cv::Mat &rough, const cv::Mat &rgb)
{
    // The inset rectangle's cut, as long as it convinces: the cue's cuts cost as much again each. When
    // it finds the inside's own colours only in scattered parts, there is no compact subject to find.
    std::optional<Cut> inset = cutFrom(0, rough, {});
    if (inset) {
        const cv::Mat found = largestParts(inset->labels);
        if (convincing(found, SubjectCues::salient(rgb, rough.size())))
            return inset;
        if (scattered(found))
            return std::nullopt;
    }
    const SubjectCues::Cues cues = cuesOf(rgb, rough.size());
    std::vector<Candidate> all;
    if (inset) {
        Candidate first = judged(std::move(*inset), cues, minSolidity);
        if (first.usable)
            return first.cut;
        all.push_back(std::move(first));
    }
    // The larger share of the cue first. A smaller share is tried only when that cut took in too much of
    // the picture around a compact subject: one that is usable, that shows no compact subject (nothing,
    // or scattered parts), or that holds too little of the cue would find no more from less.
    for (size_t i = cueShares.size(); i >= 1; --i) {
        std::optional<Cut> cut = cutFrom(i, rough, cues.subject);
        if (!cut)
            continue;
        all.push_back(judged(std::move(*cut), cues, minCueSolidity));
        const MaskScore::Measures m = MaskScore::shape(all.back().subject);
        if (all.back().usable || m.solidity < minCueSolidity || !MaskScore::tooLarge(m))
            break;
    }
    const std::optional<size_t> best = chosen(all);
    if (!best)
        return std::nullopt;
    Cut cut = all[*best].cut;
    cut.labels = cut.labels.clone();
    const cv::Mat &kept = all[*best].subject;
    // Another cut lying mostly on the chosen one saw more of the same subject.
    for (size_t i = 0; i < all.size(); ++i) {
        const cv::Mat &other = all[i].subject;
        const int area = cv::countNonZero(other);
        if (i != *best && all[i].score && area > 0 && cv::countNonZero(other & kept) >= agreeing * area)
            cut.labels.setTo(cv::GC_PR_FGD, other & ((cut.labels & 1) == 0));
    }
    return cut;
}

double croppedRegion(const cv::Mat &subject, const cv::Mat &regions, int count)
{
    const cv::Mat cut = cutAround(subject);
    std::vector<int> size(static_cast<size_t>(count), 0), on(size), outside(size);
    for (int y = 0; y < subject.rows; ++y) {
        const int *r = regions.ptr<int>(y);
        const uchar *s = subject.ptr<uchar>(y);
        const uchar *c = cut.ptr<uchar>(y);
        for (int x = 0; x < subject.cols; ++x) {
            const auto i = static_cast<size_t>(r[x]);
            ++size[i];
            on[i] += s[x] != 0;
            outside[i] += c[x] == 0;
        }
    }
    int worst = 0;
    for (size_t i = 0; i < size.size(); ++i)
        if (2 * on[i] >= size[i])
            worst = std::max(worst, outside[i]);
    return static_cast<double>(worst) / static_cast<double>(subject.total());
}

} // namespace BusyBorder
