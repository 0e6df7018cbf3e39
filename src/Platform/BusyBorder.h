#pragma once

#include "Platform/SubjectCues.h"

#include <opencv2/core.hpp>
#include <optional>

// The subject of a photograph whose border is busy: GrabCut from several seeds (an inset rectangle,
// the subject cue at a few shares, the larger first), each cut scored; the inset rectangle's cut when
// it is usable, else the best-scoring one above a confidence, widened by the other cuts that agree with
// it. The trying stops as soon as a cut shows there is no compact subject: the inset rectangle's finding
// only scattered parts, or a cut from the cue finding nothing compact.
namespace BusyBorder {

struct Cut {
    cv::Mat labels; // GrabCut labels at the rough picture's size
    cv::Mat bgModel;
    cv::Mat fgModel;
};

// rough: the picture at the rough size; rgb: a finer copy the cues are estimated on. None when no cut
// convinces.
std::optional<Cut> subject(const cv::Mat &rough, const cv::Mat &rgb);

// The largest share of the picture that an even-colour region lying mostly on the subject has outside
// the cut around it: the sign of a subject cut off inside one of its own regions.
double croppedRegion(const cv::Mat &subject, const cv::Mat &regions, int count);

} // namespace BusyBorder
