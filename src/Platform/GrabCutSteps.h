#pragma once

#include <opencv2/core.hpp>
#include <vector>

// Steps the foreground masker's cuts share: sizes, GrabCut iterations, the subject of labels and the
// cut the scissors make around it.
namespace GrabCutSteps {

constexpr int maxIterations = 3;       // of the whole-picture pass, the first cut included
constexpr int minSamples = 32;         // each model needs a few pixels (k-means of 5 components)
constexpr double cutMargin = 0.045;    // of the longer side, about the scissors' distance from a subject

// At most side pixels on the longer side; never enlarged.
cv::Mat shrunk(const cv::Mat &source, int side);

// More GrabCut iterations from the current labels and models, until the labels settle.
void iterate(const cv::Mat &rgb, cv::Mat &gc, cv::Mat &bgModel, cv::Mat &fgModel, int times);

// The subject of GrabCut labels without specks: parts much smaller than the largest are dropped.
// 255 inside; all zero when nothing is left.
cv::Mat largestParts(const cv::Mat &gc);

// The subject of labels (their odd values) at another size.
cv::Mat subjectAt(const cv::Mat &labels, const cv::Size &size);

// The convex hull of a subject's pixels (non-zero); empty without any.
std::vector<cv::Point> hullOf(const cv::Mat &subject);

// The cut around a subject: its convex hull widened by a margin (a share of the longer side, the
// scissors' own unless told); 1 inside.
cv::Mat cutAround(const cv::Mat &subject, double margin = cutMargin);

} // namespace GrabCutSteps
