#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace TestSupport {

// Folder of the checked-in fixtures.
QString dataPath(const QString &name);

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

// Points HOME, the XDG folders and TMPDIR at fresh folders under a new temporary root and unsets the
// HOLLYQUILL_ variables, so nothing touches the real home. Call before the application object exists.
// Returns the root, or none when it cannot be made.
std::optional<std::string> makePrivateHome(const char *prefix);

} // namespace TestSupport
