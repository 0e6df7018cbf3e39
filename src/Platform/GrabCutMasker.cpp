#include "Platform/GrabCutMasker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int workSide = 320;          // longer side of the mask
constexpr int roughSide = 160;         // longer side of the pass over the whole picture
constexpr int seedSide = 120;          // longer side of the first cut from an inset rectangle
constexpr int maxIterations = 3;       // of the whole-picture pass, the first cut included
constexpr double settledShare = 0.002; // of the pixels changing label ends those iterations early
constexpr int edgeBand = 3;            // half-width, in mask pixels, of the band the refinement decides
constexpr double inset = 0.05;         // of each side, the frame a busy border leaves as background
constexpr int tolerance = 24;          // per channel, for "the same colour as the border"
constexpr double plainShare = 0.6;     // of the border ring in one colour makes a plain background
constexpr int minSamples = 32;         // each model needs a few pixels (k-means of 5 components)
constexpr double keepShare = 0.05;     // components smaller than this share of the largest are dropped
constexpr int salientSide = 64;        // of the square the saliency is estimated on
constexpr double salientKept = 0.78;   // least share of the saliency a cut around a busy scene holds
constexpr double cutMargin = 0.045;    // of the longer side, about the scissors' distance from a subject

// At most side pixels on the longer side; never enlarged.
cv::Mat shrunk(const cv::Mat &source, int side)
{
    const double k = std::min(1.0, static_cast<double>(side) / std::max(source.cols, source.rows));
    if (k >= 1)
        return source;
    const cv::Size size(std::max(1, static_cast<int>(std::lround(source.cols * k))),
                        std::max(1, static_cast<int>(std::lround(source.rows * k))));
    cv::Mat small;
    cv::resize(source, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

cv::Mat smallRgb(const QImage &picture)
{
    QImage rgba = picture.format() == QImage::Format_RGBA8888_Premultiplied ||
                          picture.format() == QImage::Format_RGBA8888
                      ? picture
                      : picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull())
        return {};
    const cv::Mat source(rgba.height(), rgba.width(), CV_8UC4, const_cast<uchar *>(rgba.constBits()),
                         static_cast<size_t>(rgba.bytesPerLine()));
    cv::Mat rgb;
    cv::cvtColor(shrunk(source, workSide), rgb, cv::COLOR_RGBA2RGB);
    return rgb;
}

bool near(const cv::Vec3b &a, const cv::Vec3b &b)
{
    return std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance &&
           std::abs(a[2] - b[2]) <= tolerance;
}

// Per-channel median of a ring of the given thickness along the border, and the share of the ring
// close to it.
std::pair<cv::Vec3b, double> borderColour(const cv::Mat &rgb, int thickness)
{
    std::array<std::array<int, 256>, 3> histogram{};
    std::vector<cv::Vec3b> ring;
    for (int y = 0; y < rgb.rows; ++y) {
        const bool band = y < thickness || y >= rgb.rows - thickness;
        for (int x = 0; x < rgb.cols; ++x) {
            if (!band && x >= thickness && x < rgb.cols - thickness)
                continue;
            const cv::Vec3b c = rgb.at<cv::Vec3b>(y, x);
            ring.push_back(c);
            for (int ch = 0; ch < 3; ++ch)
                ++histogram[ch][c[ch]];
        }
    }
    cv::Vec3b median;
    const int half = static_cast<int>(ring.size() / 2);
    for (int ch = 0; ch < 3; ++ch) {
        int seen = 0;
        int v = 0;
        while (v < 255 && seen + histogram[ch][v] <= half)
            seen += histogram[ch][v++];
        median[ch] = static_cast<uchar>(v);
    }
    const auto close =
        std::count_if(ring.begin(), ring.end(), [&](const cv::Vec3b &c) { return near(c, median); });
    return {median, ring.empty() ? 0.0 : static_cast<double>(close) / static_cast<double>(ring.size())};
}

// Sure background: every region of the border's colour that touches the border; the rest may be
// the subject. False when either side is too small to learn from.
bool seedFromPlainBorder(const cv::Mat &rgb, const cv::Vec3b &colour, cv::Mat &gc, cv::Rect &roi)
{
    cv::Mat flood = cv::Mat::zeros(rgb.rows + 2, rgb.cols + 2, CV_8UC1);
    const int flags = 4 | cv::FLOODFILL_MASK_ONLY | cv::FLOODFILL_FIXED_RANGE | (1 << 8);
    auto seed = [&](int x, int y) {
        if (flood.at<uchar>(y + 1, x + 1) || !near(rgb.at<cv::Vec3b>(y, x), colour))
            return;
        cv::floodFill(rgb, flood, cv::Point(x, y), cv::Scalar(), nullptr, cv::Scalar::all(tolerance),
                      cv::Scalar::all(tolerance), flags);
    };
    for (int x = 0; x < rgb.cols; ++x) {
        seed(x, 0);
        seed(x, rgb.rows - 1);
    }
    for (int y = 0; y < rgb.rows; ++y) {
        seed(0, y);
        seed(rgb.cols - 1, y);
    }

    const cv::Mat filled = flood(cv::Rect(1, 1, rgb.cols, rgb.rows));
    gc.create(rgb.size(), CV_8UC1);
    gc.setTo(cv::GC_PR_FGD);
    gc.setTo(cv::GC_BGD, filled);
    const cv::Mat open = filled == 0;
    const int subject = cv::countNonZero(open);
    if (subject < minSamples || rgb.total() - static_cast<size_t>(subject) < static_cast<size_t>(minSamples))
        return false;

    // GrabCut only needs to look around what may be the subject.
    const cv::Rect box = cv::boundingRect(open);
    const int margin = std::max(4, std::max(rgb.cols, rgb.rows) / 20);
    roi = (box + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) &
          cv::Rect(0, 0, rgb.cols, rgb.rows);
    if (static_cast<int>(roi.area()) - cv::countNonZero(open(roi)) < minSamples)
        roi = cv::Rect(0, 0, rgb.cols, rgb.rows);
    return true;
}

std::optional<SubjectMasker::Mask> largestParts(const cv::Mat &gc)
{
    cv::Mat subject = (gc & 1) * 255; // GC_FGD and GC_PR_FGD are odd
    cv::morphologyEx(subject, subject, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(subject, labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i)
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    if (largest == 0)
        return std::nullopt;
    std::vector<uchar> keep(static_cast<size_t>(count), 0);
    for (int i = 1; i < count; ++i)
        keep[static_cast<size_t>(i)] = stats.at<int>(i, cv::CC_STAT_AREA) >= keepShare * largest;

    SubjectMasker::Mask mask;
    mask.width = gc.cols;
    mask.height = gc.rows;
    mask.bytes.resize(static_cast<size_t>(gc.cols) * static_cast<size_t>(gc.rows));
    for (int y = 0; y < gc.rows; ++y) {
        const int *row = labels.ptr<int>(y);
        for (int x = 0; x < gc.cols; ++x)
            mask.bytes[static_cast<size_t>(y) * static_cast<size_t>(gc.cols) + static_cast<size_t>(x)] =
                keep[static_cast<size_t>(row[x])] ? 255 : 0;
    }
    return mask;
}

// More GrabCut iterations from the current labels and models, until the labels settle.
void iterate(const cv::Mat &rgb, cv::Mat &gc, cv::Mat &bgModel, cv::Mat &fgModel, int times)
{
    const double settled = settledShare * static_cast<double>(gc.total());
    for (int i = 0; i < times; ++i) {
        const cv::Mat before = gc.clone();
        cv::grabCut(rgb, gc, cv::Rect(), bgModel, fgModel, 1, cv::GC_EVAL);
        if (cv::countNonZero(before != gc) <= settled)
            break;
    }
}

// The subject of labels (their odd values) at another size.
cv::Mat subjectAt(const cv::Mat &labels, const cv::Size &size)
{
    cv::Mat inside;
    cv::resize((labels & 1) * 255, inside, size, 0, 0, cv::INTER_LINEAR);
    return inside >= 128;
}

// Labels at the mask's size: the rough subject, GrabCut with the rough pass's models deciding only
// a band along its edge; sure background or subject farther away.
cv::Mat refined(const cv::Mat &rgb, const cv::Mat &rough, cv::Mat &bgModel, cv::Mat &fgModel)
{
    const cv::Mat inside = subjectAt(rough, rgb.size());
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * edgeBand + 1, 2 * edgeBand + 1});
    cv::Mat core, reach;
    cv::erode(inside, core, kernel);
    cv::dilate(inside, reach, kernel);
    cv::Mat gc(rgb.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
    gc.setTo(cv::GC_PR_BGD, reach);
    gc.setTo(cv::GC_PR_FGD, inside);
    gc.setTo(cv::GC_FGD, core);

    const cv::Mat band = reach & ~core;
    if (cv::countNonZero(band) == 0)
        return gc;
    const cv::Rect roi =
        (cv::boundingRect(band) + cv::Size(2, 2) - cv::Point(1, 1)) & cv::Rect(0, 0, rgb.cols, rgb.rows);
    cv::Mat part = gc(roi).clone();
    cv::grabCut(rgb(roi), part, cv::Rect(), bgModel, fgModel, 1, cv::GC_EVAL_FREEZE_MODEL);
    part.copyTo(gc(roi));
    return gc;
}

// Labels at the mask's size for a subject small enough to be cut again there at the cost of the rough
// pass: GrabCut around it only, from the rough labels. None for a larger subject.
std::optional<cv::Mat> closer(const cv::Mat &rgb, const cv::Mat &rough, cv::Mat &bgModel, cv::Mat &fgModel)
{
    const cv::Mat inside = subjectAt(rough, rgb.size());
    if (cv::countNonZero(inside) == 0)
        return std::nullopt;
    const int margin = std::max(4, std::max(rgb.cols, rgb.rows) / 20);
    const cv::Rect roi =
        (cv::boundingRect(inside) + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) &
        cv::Rect(0, 0, rgb.cols, rgb.rows);
    if (roi.area() > roughSide * roughSide || roi.area() - cv::countNonZero(inside(roi)) < minSamples)
        return std::nullopt;
    cv::Mat gc(rgb.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
    gc(roi).setTo(cv::GC_PR_BGD);
    gc.setTo(cv::GC_PR_FGD, inside);
    cv::Mat part = gc(roi).clone();
    iterate(rgb(roi), part, bgModel, fgModel, maxIterations - 1);
    part.copyTo(gc(roi));
    return gc;
}

// A plain border: flood-filled as sure background, GrabCut around the rest.
std::optional<cv::Mat> fromPlainBorder(const cv::Mat &rgb, const cv::Vec3b &colour, cv::Mat &bgModel,
                                       cv::Mat &fgModel)
{
    cv::Mat gc;
    cv::Rect roi;
    if (!seedFromPlainBorder(rgb, colour, gc, roi))
        return std::nullopt;
    cv::Mat part = gc(roi).clone();
    cv::grabCut(rgb(roi), part, cv::Rect(), bgModel, fgModel, 1, cv::GC_INIT_WITH_MASK);
    iterate(rgb(roi), part, bgModel, fgModel, maxIterations - 1);
    part.copyTo(gc(roi));
    return gc;
}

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

// Spectral residual saliency (Hou and Zhang, 2007) of a grey square copy: what stands out of the
// picture's usual texture.
cv::Mat saliency(const cv::Mat &rgb)
{
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    cv::resize(grey, grey, {salientSide, salientSide}, 0, 0, cv::INTER_AREA);
    cv::Mat planes[] = {cv::Mat_<float>(grey), cv::Mat::zeros(grey.size(), CV_32F)};
    cv::Mat spectrum;
    cv::merge(planes, 2, spectrum);
    cv::dft(spectrum, spectrum);
    cv::split(spectrum, planes);
    cv::Mat magnitude, angle, logMagnitude, smooth;
    cv::cartToPolar(planes[0], planes[1], magnitude, angle);
    cv::log(magnitude + 1e-6f, logMagnitude);
    cv::blur(logMagnitude, smooth, {3, 3}, {-1, -1}, cv::BORDER_REPLICATE);
    cv::exp(logMagnitude - smooth, magnitude);
    cv::polarToCart(magnitude, angle, planes[0], planes[1]);
    cv::merge(planes, 2, spectrum);
    cv::dft(spectrum, spectrum, cv::DFT_INVERSE | cv::DFT_SCALE);
    cv::split(spectrum, planes);
    cv::magnitude(planes[0], planes[1], magnitude);
    cv::Mat map = magnitude.mul(magnitude);
    cv::GaussianBlur(map, map, {0, 0}, 2.5);
    return map;
}

// Share of the picture's saliency above its mean that lies inside the cut the subject would get: its
// convex hull, widened.
double salientShare(const cv::Mat &rgb, const SubjectMasker::Mask &mask)
{
    const cv::Mat subject(mask.height, mask.width, CV_8UC1, const_cast<std::uint8_t *>(mask.bytes.data()));
    std::vector<cv::Point> points, hull;
    cv::findNonZero(subject, points);
    cv::convexHull(points, hull);
    cv::Mat cut = cv::Mat::zeros(subject.size(), CV_8UC1);
    cv::fillConvexPoly(cut, hull, cv::Scalar(1));
    const int r = std::max(1, static_cast<int>(std::lround(cutMargin * std::max(mask.width, mask.height))));
    cv::dilate(cut, cut, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * r + 1, 2 * r + 1}));

    cv::Mat map;
    cv::resize(saliency(rgb), map, subject.size(), 0, 0, cv::INTER_LINEAR);
    map = cv::max(map - cv::mean(map)[0], 0.0);
    const double total = cv::sum(map)[0];
    return total > 0 ? cv::sum(map.mul(cv::Mat_<float>(cut)))[0] / total : 1.0;
}

} // namespace

std::optional<SubjectMasker::Mask> GrabCutMasker::mask(const QImage &picture) const
{
    if (picture.isNull())
        return std::nullopt;
    try {
        const cv::Mat rgb = smallRgb(picture);
        if (rgb.empty() || rgb.cols < 8 || rgb.rows < 8)
            return std::nullopt;
        cv::theRNG() = cv::RNG(0x5eed); // k-means seeding: the same picture, the same mask
        cv::Mat bgModel, fgModel;
        const cv::Mat rough = shrunk(rgb, roughSide);
        const int thickness = std::max(1, std::min(rough.cols, rough.rows) / 50);
        const auto [colour, share] = borderColour(rough, thickness);
        const bool plain = share >= plainShare;
        const std::optional<cv::Mat> labels = plain ? fromPlainBorder(rough, colour, bgModel, fgModel)
                                                    : fromInsetRectangle(rough, bgModel, fgModel);
        if (!labels || cv::countNonZero(*labels & 1) == 0)
            return std::nullopt;
        const std::optional<cv::Mat> small = closer(rgb, *labels, bgModel, fgModel);
        std::optional<Mask> found = largestParts(small ? *small : refined(rgb, *labels, bgModel, fgModel));
        // Around a busy border, a cut leaving much of what stands out has found a part of the subject
        // or one thing among several: better none.
        if (found && !plain && salientShare(rgb, *found) < salientKept)
            return std::nullopt;
        return found;
    } catch (const cv::Exception &) {
        return std::nullopt;
    }
}
