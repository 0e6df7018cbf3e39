#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace TestSupport {

// Folder of the checked-in fixtures.
QString dataPath(const QString &name);

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000);

} // namespace TestSupport
