#pragma once

#include "Model/ListStore.h"
#include "Model/Storage.h"

#include <QString>

// What the application's services hand a storage and a store, for the benchmarks.
namespace BenchParts {

// A settings file at settingsPath, kept open for the rest of the run, and the system clock.
void fillStorage(Storage::Parts &parts, const QString &settingsPath);
// Qt timers, the system random source and reading pictures at once, where none was given.
void fillStore(ListStore::Parts &parts);

} // namespace BenchParts
