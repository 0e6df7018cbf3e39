#pragma once

#include "Platform/FileSystem.h"

#include <QString>

// What the person hears when the disk refuses to keep something (a list, a picture), from the cause.
QString diskRefusal(FileSystem::Cause cause);
