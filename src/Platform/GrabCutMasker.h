#pragma once

#include "Platform/SubjectMasker.h"

// Foreground by GrabCut, coarse to fine: over the whole picture at 160 px, then at the mask's 320 px
// around a small subject or along a large one's edge. The background model starts from the border: a
// plain border is flood-filled as sure background. A busy border is cut from an inset rectangle (first
// at 120 px) and, when that cut does not convince, from a subject cue (border colours, saliency, focus,
// centre); the best-scoring compact cut holding most of the cue wins, none otherwise. Where the subject's
// colours carry on past the scissors' reach (a nose, hoofs, a tail's tip GrabCut left out), the subject
// is widened to take them in; a cut that would still go through the subject, or through one of its own
// even regions, is refused.
class GrabCutMasker final : public SubjectMasker {
public:
    std::optional<Mask> mask(const QImage &picture) const override;
    // The plain border's cut alone: none without a plain border, before any work on a busy one.
    std::optional<Mask> maskOnPlainGround(const QImage &picture) const override;
    // What the first busy picture would build (colour tables), built now; safe from any thread.
    static void prepareTables();

private:
    std::optional<Mask> cutOut(const QImage &picture, bool plainOnly) const;
};
