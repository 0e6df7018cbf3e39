#pragma once

#include <opencv2/core.hpp>
#include <optional>

// Where a subject found by GrabCut carries on beyond the scissors' cut: the colours its models hold
// for the subject's, connected to it, reaching past the least margin the scissors leave around it.
// A nose, hoofs, a tail's tip or an antler's tines that GrabCut left out show there, while a branch or
// the ground the subject stands on runs on to the picture's edge and does not.
namespace GrabCutReach {

// 255 where the colour is more likely the subject's than the background's by GrabCut's colour models
// (those cv::grabCut fills), each read by its likeliest Gaussian; all zero when the models are not of
// that form.
cv::Mat likelySubject(const cv::Mat &rgb, const cv::Mat &fgModel, const cv::Mat &bgModel);

// 255 on each part of the likely subject that is connected to the subject (255 inside) and lies beyond
// the scissors' least reach around it, away from the picture's edges; all zero when there is none.
cv::Mat beyondCut(const cv::Mat &likely, const cv::Mat &subject);

// The subject widened by its parts beyond the cut until none is left; none when the cut would still go
// through the subject after a few rounds, or when a round would add more than a subject's missed parts
// (the likely subject then runs through the background).
std::optional<cv::Mat> widened(const cv::Mat &likely, const cv::Mat &subject);

} // namespace GrabCutReach
