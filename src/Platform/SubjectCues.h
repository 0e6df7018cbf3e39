#pragma once

#include <opencv2/core.hpp>

// Where a busy photograph's subject may be, from cues that need no learning: how far each colour is
// from the colours along the border (the background is what touches most of it), what stands out of
// the picture's usual texture (spectral residual saliency), what is in focus, and a centre prior.
// Maps are CV_32F in 0…1 at the size of the RGB picture given.
namespace SubjectCues {

struct Cues {
    cv::Mat subject;  // the cues together: high where the subject likely is
    cv::Mat gradient; // colour edge strength, for judging a mask's boundary
};

Cues of(const cv::Mat &rgb);

// What stands out of the picture's usual texture alone (spectral residual saliency): cheaper than the
// cues together. CV_32F at the given size, not stretched.
cv::Mat salient(const cv::Mat &rgb, const cv::Size &size);

// Regions of even colour: the picture's colours in a few clusters, each connected part of one
// cluster a region. CV_32S labels from 0; the count of regions in count.
cv::Mat regions(const cv::Mat &rgb, int &count);

// Builds the colour conversion's tables once (about 0.2 s the first time in a process); the cues wait
// for it. Called early on a worker so the first cut-out does not pay for it.
void prepareTables();

} // namespace SubjectCues
