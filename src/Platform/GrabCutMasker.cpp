#include "Platform/GrabCutMasker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int workSide = 320; // longer side GrabCut works at
constexpr int iterations = 3;
constexpr int tolerance = 24;      // per channel, for "the same colour as the border"
constexpr double plainShare = 0.6; // of the border ring in one colour makes a plain background
constexpr int minSamples = 32;     // each model needs a few pixels (k-means of 5 components)
constexpr double keepShare = 0.05; // components smaller than this share of the largest are dropped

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
    const double k = std::min(1.0, static_cast<double>(workSide) / std::max(rgba.width(), rgba.height()));
    cv::Mat small;
    if (k < 1) {
        const cv::Size size(std::max(1, static_cast<int>(std::lround(rgba.width() * k))),
                            std::max(1, static_cast<int>(std::lround(rgba.height() * k))));
        cv::resize(source, small, size, 0, 0, cv::INTER_AREA);
    } else {
        small = source;
    }
    cv::Mat rgb;
    cv::cvtColor(small, rgb, cv::COLOR_RGBA2RGB);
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
        const int thickness = std::max(1, std::min(rgb.cols, rgb.rows) / 50);
        const auto [colour, share] = borderColour(rgb, thickness);

        cv::Mat gc;
        if (share >= plainShare) {
            cv::Rect roi;
            if (!seedFromPlainBorder(rgb, colour, gc, roi))
                return std::nullopt;
            cv::Mat part = gc(roi).clone();
            cv::grabCut(rgb(roi), part, cv::Rect(), bgModel, fgModel, iterations, cv::GC_INIT_WITH_MASK);
            part.copyTo(gc(roi));
        } else {
            const int dx = std::max(1, static_cast<int>(std::lround(0.05 * rgb.cols)));
            const int dy = std::max(1, static_cast<int>(std::lround(0.05 * rgb.rows)));
            const cv::Rect rect(dx, dy, rgb.cols - 2 * dx, rgb.rows - 2 * dy);
            if (rect.width <= 0 || rect.height <= 0 || rect.area() < minSamples ||
                static_cast<int>(rgb.total()) - rect.area() < minSamples)
                return std::nullopt;
            gc = cv::Mat(rgb.size(), CV_8UC1, cv::Scalar(cv::GC_BGD));
            cv::grabCut(rgb, gc, rect, bgModel, fgModel, iterations, cv::GC_INIT_WITH_RECT);
        }
        return largestParts(gc);
    } catch (const cv::Exception &) {
        return std::nullopt;
    }
}
