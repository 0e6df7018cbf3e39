#pragma once

#include <QString>

#include <optional>

// Per-user private folders for received drops and shares, never directly in the shared /tmp.
namespace DropFolder {

// "<runtime dir>/<name>" with mode 0700, made when missing; falls back to the cache location.
// Absent when no folder we own (a real directory, not a link, owned by us) can be had.
std::optional<QString> privateFolder(const QString &name);

// A file name proposed by a drag source, made safe to join to a folder: its last component,
// without control characters; "" , "." and ".." become fallback.
QString safeFileName(const QString &proposed, const QString &fallback);

} // namespace DropFolder
