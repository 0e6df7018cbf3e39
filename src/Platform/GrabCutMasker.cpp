#include "Platform/GrabCutMasker.h"

#include "Platform/BusyBorder.h"
#include "Platform/GrabCutReach.h"
#include "Platform/GrabCutSteps.h"
#include "Platform/OpenCvThreads.h"
#include "Platform/SubjectCues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

using namespace GrabCutSteps;

constexpr int workSide = 320;          // longer side of the mask
constexpr int roughSide = 160;         // longer side of the pass over the whole picture
constexpr int edgeBand = 3;            // half-width, in mask pixels, of the band the refinement decides
constexpr int tolerance = 24;          // per channel, for "the same colour as the border"
constexpr double plainShare = 0.6;     // of the border ring in one colour makes a plain background
constexpr double croppedShare = 0.05;  // of the picture, of a subject's own region left outside its cut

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
    // Alpha dropped first: three channels to shrink instead of four, each channel shrunk alike.
    cv::Mat rgb;
    cv::cvtColor(source, rgb, cv::COLOR_RGBA2RGB);
    return shrunk(rgb, workSide);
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

std::optional<SubjectMasker::Mask> maskOf(const cv::Mat &subject)
{
    if (cv::countNonZero(subject) == 0)
        return std::nullopt;
    SubjectMasker::Mask mask;
    mask.width = subject.cols;
    mask.height = subject.rows;
    mask.bytes.assign(subject.datastart, subject.dataend);
    return mask;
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

// Judged at the rough size.
bool croppedAcross(const cv::Mat &rough, const cv::Mat &subject)
{
    int count = 0;
    const cv::Mat regions = SubjectCues::regions(rough, count);
    cv::Mat small;
    cv::resize(subject, small, rough.size(), 0, 0, cv::INTER_AREA);
    return BusyBorder::croppedRegion(small >= 128, regions, count) > croppedShare;
}

// Each cut-out already runs on a worker of its own, several at once: OpenCV does its part on that
// thread rather than fanning the small pictures out to a pool of its own, whose spinning threads cost
// more than they save.
void onTheCallersThread()
{
    OpenCvThreads::install();
}

} // namespace

std::optional<SubjectMasker::Mask> GrabCutMasker::mask(const QImage &picture) const
{
    return cutOut(picture, false);
}

std::optional<SubjectMasker::Mask> GrabCutMasker::maskOnPlainGround(const QImage &picture) const
{
    return cutOut(picture, true);
}

std::optional<SubjectMasker::Mask> GrabCutMasker::cutOut(const QImage &picture, bool plainOnly) const
{
    if (picture.isNull())
        return std::nullopt;
    onTheCallersThread();
    try {
        const cv::Mat rgb = smallRgb(picture);
        if (rgb.empty() || rgb.cols < 8 || rgb.rows < 8)
            return std::nullopt;
        cv::theRNG() = cv::RNG(0x5eed); // k-means seeding: the same picture, the same mask
        const cv::Mat rough = shrunk(rgb, roughSide);
        const int thickness = std::max(1, std::min(rough.cols, rough.rows) / 50);
        const auto [colour, share] = borderColour(rough, thickness);
        const bool plain = share >= plainShare;
        if (plainOnly && !plain)
            return std::nullopt;
        BusyBorder::Cut cut;
        if (plain) {
            std::optional<cv::Mat> labels = fromPlainBorder(rough, colour, cut.bgModel, cut.fgModel);
            if (!labels)
                return std::nullopt;
            cut.labels = *labels;
        } else if (std::optional<BusyBorder::Cut> found = BusyBorder::subject(rough, rgb)) {
            cut = *found;
        } else {
            return std::nullopt;
        }
        if (cv::countNonZero(cut.labels & 1) == 0)
            return std::nullopt;
        const std::optional<cv::Mat> small = closer(rgb, cut.labels, cut.bgModel, cut.fgModel);
        cv::Mat subject = largestParts(small ? *small : refined(rgb, cut.labels, cut.bgModel, cut.fgModel));
        if (!plain) {
            // Around a busy border, GrabCut may leave out a part of the subject that carries on beyond
            // the cut; the cut is widened to take it in, or refused when it still goes through the
            // subject, as it is when it goes through one of the subject's own even regions.
            const std::optional<cv::Mat> whole =
                GrabCutReach::widened(GrabCutReach::likelySubject(rgb, cut.fgModel, cut.bgModel), subject);
            if (!whole || croppedAcross(rough, *whole))
                return std::nullopt;
            subject = *whole;
        }
        return maskOf(subject);
    } catch (const cv::Exception &) {
        return std::nullopt;
    }
}

void GrabCutMasker::prepareTables()
{
    onTheCallersThread();
    SubjectCues::prepareTables();
}
