#pragma once

#include "Platform/SubjectCues.h"

#include <opencv2/core.hpp>
#include <optional>

// How much a person would agree that a mask is a photograph's subject: a boundary along the
// picture's edges, a compact shape off most of the border, the likely subject inside and not
// outside, a plausible share of the frame.
namespace MaskScore {

struct Measures {
    double area = 0;     // share of the picture
    double border = 0;   // share of the outermost ring inside the mask
    double edge = 0;     // mean edge strength along the mask's boundary over the picture's mean
    double contrast = 0; // mean subject cue inside less mean outside
    double solidity = 0; // area over the convex hull's area
};

// The measures of the mask's shape alone: area, border and solidity; no cue needed.
Measures shape(const cv::Mat &subject);

// Every measure.
Measures measure(const cv::Mat &subject, const SubjectCues::Cues &cues);

// Higher is better; none when the mask cannot be the subject whatever its edges (known from the
// shape alone).
std::optional<double> of(const Measures &m);

// Whether the mask takes in more of the picture, or of its border, than a subject does.
bool tooLarge(const Measures &m);

} // namespace MaskScore
