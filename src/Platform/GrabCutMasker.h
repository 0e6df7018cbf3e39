#pragma once

#include "Platform/SubjectMasker.h"

// Foreground by GrabCut on a small copy of the picture. The background model starts from the border:
// a plain border is flood-filled as sure background, any other border from an inset rectangle.
class GrabCutMasker final : public SubjectMasker {
public:
    std::optional<Mask> mask(const QImage &picture) const override;
};
