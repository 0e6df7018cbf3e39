#include "BenchParts.h"

#include "Platform/Clock.h"
#include "Support/SerialQueue.h"

#include <QSettings>
#include <memory>
#include <vector>

namespace BenchParts {

void fillStorage(Storage::Parts &parts, const QString &settingsPath)
{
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
    if (!parts.readPictures)
        parts.readPictures = PictureReading::atOnce();
}

} // namespace BenchParts
