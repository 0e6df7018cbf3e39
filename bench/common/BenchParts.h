#pragma once

#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"

#include <memory>

#include <QString>

// What the application's services hand a storage and a store, for the benchmarks.
namespace BenchParts {

// A settings file at settingsPath, kept open for the rest of the run, and the system clock.
void fillStorage(Storage::Parts &parts, const QString &settingsPath);
// Qt timers and the system random source, where none was given.
void fillStore(ListStore::Parts &parts);

// A store made with parts and its keeper on storage, reading pictures at once, launched: its list shown.
struct Keeping {
    std::unique_ptr<ListStore> store;
    std::unique_ptr<ListKeeper> keeper;
    ~Keeping();
};
std::unique_ptr<Keeping> keep(Storage &storage, ImageCache &images, ListStore::Parts parts);

} // namespace BenchParts
