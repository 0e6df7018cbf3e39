/*
 * Free functions around cv::grabCut that keep no state of their own. A caller can reduce a picture
 * with shrunk, refine the labels and both colour models in place with iterate, take the subject
 * out of the labels with largestParts and carry it to another size with subjectAt. cutAround then
 * widens the outline that hullOf finds. Subject masks hold 0 or 255, while the cut holds 0 or 1.
 */
#include "Platform/GrabCutSteps.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace GrabCutSteps {

namespace {

constexpr double settledShare = 0.002; // of the pixels changing label ends the iterations early
constexpr double keepShare = 0.05;     // components smaller than this share of the largest are dropped

} // namespace

cv::Mat shrunk(const cv::Mat &source, int side)
{
    // Capped at 1: 640 × 480 at side 160 gives k = 0.25 and 160 × 120, while a picture already
    // small enough comes back sharing its pixels with source.
    const double k = std::min(1.0, static_cast<double>(side) / std::max(source.cols, source.rows));
    if (k >= 1)
        return source;
    const cv::Size size(std::max(1, static_cast<int>(std::lround(source.cols * k))),
                        std::max(1, static_cast<int>(std::lround(source.rows * k))));
    cv::Mat small;
    cv::resize(source, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

void iterate(const cv::Mat &rgb, cv::Mat &gc, cv::Mat &bgModel, cv::Mat &fgModel, int times)
{
    const double settled = settledShare * static_cast<double>(gc.total());
    for (int i = 0; i < times; ++i) {
        const cv::Mat before = gc.clone();
        // One iteration per call, so that the labels can be compared after each; GC_EVAL resumes
        // from gc and the models, and the rectangle is not used.
        cv::grabCut(rgb, gc, cv::Rect(), bgModel, fgModel, 1, cv::GC_EVAL);
        if (cv::countNonZero(before != gc) <= settled)
            break;
    }
}

cv::Mat largestParts(const cv::Mat &gc)
{
    cv::Mat subject = (gc & 1) * 255; // GC_FGD and GC_PR_FGD are odd
    cv::morphologyEx(subject, subject, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(subject, labels, stats, centroids, 8, CV_32S);
    // Label 0 is the background, so the search starts at 1. With a largest part of 2000 pixels,
    // parts under 100 are dropped.
    int largest = 0;
    for (int i = 1; i < count; ++i)
        largest = std::max(largest, stats.at<int>(i, cv::CC_STAT_AREA));
    std::vector<uchar> keep(static_cast<size_t>(count), 0);
    for (int i = 1; i < count; ++i)
        keep[static_cast<size_t>(i)] = stats.at<int>(i, cv::CC_STAT_AREA) >= keepShare * largest ? 255 : 0;
    cv::Mat kept(gc.size(), CV_8UC1);
    for (int y = 0; y < gc.rows; ++y) {
        const int *row = labels.ptr<int>(y);
        uchar *out = kept.ptr<uchar>(y);
        for (int x = 0; x < gc.cols; ++x)
            out[x] = keep[static_cast<size_t>(row[x])];
    }
    return kept;
}

cv::Mat subjectAt(const cv::Mat &labels, const cv::Size &size)
{
    cv::Mat inside;
    // Interpolation blends 0 and 255 along the border; the threshold of 128 puts the edge about
    // halfway.
    cv::resize((labels & 1) * 255, inside, size, 0, 0, cv::INTER_LINEAR);
    return inside >= 128;
}

std::vector<cv::Point> hullOf(const cv::Mat &subject)
{
    // The hull of the outer contours' points is the hull of every pixel, for far fewer points.
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(subject != 0, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Point> points, hull;
    for (const std::vector<cv::Point> &contour : contours)
        points.insert(points.end(), contour.begin(), contour.end());
    if (!points.empty())
        cv::convexHull(points, hull);
    return hull;
}

cv::Mat cutAround(const cv::Mat &subject, double margin)
{
    const std::vector<cv::Point> hull = hullOf(subject);
    cv::Mat cut = cv::Mat::zeros(subject.size(), CV_8UC1);
    if (hull.empty())
        return cut;
    cv::fillConvexPoly(cut, hull, cv::Scalar(1));
    // With a longer side of 320, a margin of 0.045 gives r = 14 and a kernel 29 pixels wide.
    const int r = std::max(1, static_cast<int>(std::lround(margin * std::max(subject.cols, subject.rows))));
    cv::dilate(cut, cut, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * r + 1, 2 * r + 1}));
    return cut;
}

} // namespace GrabCutSteps
