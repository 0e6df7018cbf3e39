/*
 * Judges a mask in stages: shape() measures it alone, measure() adds edge and contrast when it is
 * neither empty nor full, and of() turns the numbers into one score. A mask that breaks a limit on
 * area or border gets no score at all. No state is kept between calls.
 */
#include "Platform/MaskScore.h"

#include "Platform/GrabCutSteps.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace MaskScore {

namespace {

constexpr double minArea = 0.03;
constexpr double maxArea = 0.78;
constexpr double maxBorder = 0.45;

double meanOver(const cv::Mat &map, const cv::Mat &where)
{
    return cv::countNonZero(where) ? cv::mean(map, where)[0] : 0.0;
}

} // namespace

Measures shape(const cv::Mat &subject)
{
    Measures m;
    const cv::Mat inside = subject != 0;
    const int count = cv::countNonZero(inside);
    m.area = static_cast<double>(count) / static_cast<double>(inside.total());
    // A full mask leaves with border still 0, so its area alone must make tooLarge() true.
    if (count == 0 || count == static_cast<int>(inside.total()))
        return m;

    cv::Mat ring = cv::Mat::zeros(inside.size(), CV_8UC1);
    cv::rectangle(ring, cv::Rect(0, 0, ring.cols, ring.rows), cv::Scalar(255), 1);
    m.border = static_cast<double>(cv::countNonZero(ring & inside)) / cv::countNonZero(ring);

    const double hullArea = cv::contourArea(GrabCutSteps::hullOf(inside));
    // Pixels are counted but the hull's area is geometric, so the ratio can pass 1 and is capped.
    m.solidity = hullArea > 0 ? std::min(1.0, count / hullArea) : 0.0;
    return m;
}

Measures measure(const cv::Mat &subject, const SubjectCues::Cues &cues)
{
    Measures m = shape(subject);
    if (m.area == 0 || m.area == 1)
        return m;
    const cv::Mat inside = subject != 0;
    cv::Mat ring = cv::Mat::zeros(inside.size(), CV_8UC1);
    cv::rectangle(ring, cv::Rect(0, 0, ring.cols, ring.rows), cv::Scalar(255), 1);
    cv::Mat eroded;
    cv::erode(inside, eroded, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    // Pixels on the picture's frame are left out of the boundary.
    const cv::Mat boundary = inside & ~eroded & ~ring;
    const double overall = cv::mean(cues.gradient)[0];
    m.edge = overall > 0 ? meanOver(cues.gradient, boundary) / overall : 0.0;
    m.contrast = meanOver(cues.subject, inside) - meanOver(cues.subject, ~inside);
    return m;
}

std::optional<double> of(const Measures &m)
{
    if (m.area < minArea || tooLarge(m))
        return std::nullopt;
    // Contrast 0.4, edge 2, solidity 0.9 and border 0.1 give 0.8 + 1 + 0.45 - 0.15 = 2.1.
    return 2.0 * m.contrast + 0.5 * std::min(m.edge, 3.0) + 0.5 * m.solidity - 1.5 * m.border;
}

bool tooLarge(const Measures &m)
{
    return m.area > maxArea || m.border > maxBorder;
}

} // namespace MaskScore
