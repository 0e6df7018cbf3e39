#pragma once

#include "Model/ListStore.h"
#include "Model/Storage.h"

#include <QString>

// What the application's services hand a storage and a store, for the benchmarks.
namespace BenchParts {

// A settings file at settingsPath, kept open for the rest of the run, and the system clock.
void fillStorage(Storage::Configuration &configuration, const QString &settingsPath);
// Qt timers and the system random source where none was given, and the application's resolving
// and cutting out of pictures.
void fillStore(ListStore::Services &services);

} // namespace BenchParts
