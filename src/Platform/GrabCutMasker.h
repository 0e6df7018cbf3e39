#pragma once

#include "Platform/SubjectMasker.h"

// Foreground by GrabCut, coarse to fine: over the whole picture at 160 px, then at the mask's 320 px
// around a small subject or along a large one's edge. The background model starts from the border: a
// plain border is flood-filled as sure background, any other border from an inset rectangle, first
// cut at 120 px. Around a busy border, a subject whose cut would leave out much of the picture's
// saliency is no subject.
class GrabCutMasker final : public SubjectMasker {
public:
    std::optional<Mask> mask(const QImage &picture) const override;
};
