#include "Platform/SubjectMasker.h"

SubjectMasker::~SubjectMasker() = default;
