#pragma once

#include "Platform/SubjectMasker.h"

#include <optional>

// Whether a learned mask gives the subject a person would cut, and which of its parts: the network
// sometimes answers for a detail (one chip of a circuit board) or for scattered spots, and then the
// classical cut judges instead.
namespace MaskChoice {

// The mask's subject: its largest part, the parts close to it (a bird's legs, a tail's tip) and the
// parts of comparable size; far smaller parts apart from it are left out (a distant animal behind the one
// in front). None when the network is unsure of it, or when its largest part and those close to it hold
// too little of what it kept (scattered spots, a subject torn into pieces).
std::optional<SubjectMasker::Mask> subject(const SubjectMasker::Mask &learned);

// The thing the learned subject belongs to: the cut from a plain ground (SubjectMasker::maskOnPlainGround)
// when it holds the learned subject and is larger, and stands apart from the picture's edges or is a
// compact block they cut (a board, a box, a T-shirt whose print the network answered for); else the
// learned subject.
SubjectMasker::Mask thing(const SubjectMasker::Mask &subject, const SubjectMasker::Mask &onPlainGround);

} // namespace MaskChoice
