#include "BenchParts.h"

#include "Platform/Clock.h"

#include <QSettings>
#include <memory>
#include <vector>

namespace BenchParts {

void fillStorage(Storage::Configuration &configuration, const QString &settingsPath)
{
    static std::vector<std::unique_ptr<QSettings>> opened;
    opened.push_back(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
    configuration.settings = opened.back().get();
    configuration.clock = std::make_shared<SystemClock>();
}

void fillStore(ListStore::Services &services)
{
    if (!services.scheduler)
        services.scheduler = std::make_shared<TimerScheduler>();
    if (!services.random)
        services.random = std::make_shared<SystemRandom>();
    if (!services.readPictures)
        services.readPictures = PictureReading::atOnce();
}

} // namespace BenchParts
