/*
 * Default for maskers without plain-ground detection: ignores the picture, returns none.
 */
#include "Platform/SubjectMasker.h"

SubjectMasker::~SubjectMasker() = default;

std::optional<SubjectMasker::Mask> SubjectMasker::maskOnPlainGround(const QImage &) const
{
    return std::nullopt;
}
