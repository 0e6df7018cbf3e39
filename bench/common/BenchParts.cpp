/*
 * Supplies what a Storage needs, then builds a store and a keeper over that storage, both on one
 * scheduler, and hands them back once launched. The keeper is given plain pointers to the
 * storage's services and the image cache, so both must outlive the result.
 */
#include "BenchParts.h"

#include "Platform/Clock.h"
#include "Support/SerialQueue.h"

#include <QCoreApplication>
#include <QSettings>
#include <memory>
#include <vector>

namespace BenchParts {

void fillStorage(Storage::Parts &parts, const QString &settingsPath)
{
    // parts gets plain pointers, so static vectors own the objects; each call adds one, and none
    // is released before the process ends.
    static std::vector<std::unique_ptr<QSettings>> opened;
    opened.push_back(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
    parts.settings = opened.back().get();
    parts.clock = std::make_shared<SystemClock>();
    // A writer of its own for each storage, as each copy of the application has one.
    static std::vector<std::unique_ptr<SerialQueue>> writers;
    writers.push_back(std::make_unique<SerialQueue>());
    parts.writer = writers.back().get();
}

void fillStore(ListStore::Parts &parts)
{
    if (!parts.scheduler)
        parts.scheduler = std::make_shared<TimerScheduler>();
    if (!parts.random)
        parts.random = std::make_shared<SystemRandom>();
}

Keeping::~Keeping()
{
    // The keeper holds a raw pointer to the store, so it goes first.
    keeper.reset();
    store.reset();
}

std::unique_ptr<Keeping> keep(Storage &storage, ImageCache &images, ListStore::Parts parts)
{
    fillStore(parts);
    auto keeping = std::make_unique<Keeping>();
    keeping->store = std::make_unique<ListStore>(parts);
    ListKeeper::Parts keeper;
    keeper.store = keeping->store.get();
    keeper.files = &storage.files();
    keeper.kept = &storage.kept();
    keeper.record = &storage.record();
    keeper.changes = &storage.changes();
    keeper.cloud = &storage.cloud();
    keeper.backups = &storage.backups();
    keeper.sweep = &storage.sweep();
    keeper.scratch = storage.isScratch();
    keeper.images = &images;
    keeper.scheduler = parts.scheduler;
    keeper.readPictures = PictureReading::atOnce();
    keeper.journal = [](const QString &) {};
    keeping->keeper = std::make_unique<ListKeeper>(keeper);
    keeping->keeper->launch();
    // Launching may still be under way when launch() returns, so file work and GUI events are run
    // in turn until it ends, with no time limit.
    while (!keeping->keeper->launched()) {
        storage.files().flush();
        QCoreApplication::processEvents();
    }
    return keeping;
}

} // namespace BenchParts
