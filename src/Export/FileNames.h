#pragma once

#include <QString>

// Names of the exported files.
namespace FileNames {

// A base name is cut to at most this many UTF-8 bytes, so that it and its extension stay well below
// the file system's 255-byte limit.
inline constexpr int maxBaseBytes = 200;

// The export file name without extension, from the list's title: trimmed; each of / \ : ? % * | " < >
// and NUL becomes one "-"; cut at maxBaseBytes on a character boundary; the localised default title
// when nothing is left.
QString baseFileName(const QString &title);

} // namespace FileNames
