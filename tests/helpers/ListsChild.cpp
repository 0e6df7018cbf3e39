// Runs one storage operation in a process of its own, for the kill trials: the test kills it at a moment
// of its choosing and looks at what the folders hold.
// Usage: lists_child <local folder> <cloud root> <settings file> switch-on|switch-off|look|launch|take-back
// (launch: what a launch does on the writer first, a split cut short finished; take-back: each version kept
// aside brought back into its list).
// Prints "prêt" once the storage is made, then "fait" once the operation is done.
#include "Model/Storage.h"
#include "Platform/Clock.h"
#include "Support/SerialQueue.h"

#include <QCoreApplication>
#include <QSettings>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const QString operation = args[4];
    QSettings settings(args[3], QSettings::IniFormat);
    SerialQueue writer;
    Storage::Settings c;
    Storage::Parts storageParts;
    c.localFolder = args[1];
    c.cloudRoot = args[2];
    storageParts.settings = &settings;
    storageParts.clock = std::make_shared<SystemClock>();
    storageParts.writer = &writer;
    storageParts.journal = [](const QString &) {};
    Storage storage(std::move(c), std::move(storageParts));
    bool settled = false; // as a launch does first
    storage.cloud().adoptAtLaunch([&] { settled = true; });
    while (!settled)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fputs("prêt\n", stdout);
    std::fflush(stdout);
    if (operation == QLatin1String("look")) {
        storage.changes().changesSinceLastLook();
        storage.files().flush();
    } else if (operation == QLatin1String("launch")) {
        storage.files().afterWrites([&files = storage.files()] { files.finishSplits(); });
        storage.files().flush();
    } else if (operation == QLatin1String("take-back")) {
        storage.files().afterWrites([&files = storage.files(), &kept = storage.kept()] {
            for (const KeptAside::Version &version : kept.versions())
                files.bringBack(version);
        });
        storage.files().flush();
    } else if (operation.startsWith(QLatin1String("switch-"))) {
        bool done = false;
        storage.cloud().useICloud(operation == QLatin1String("switch-on"), [&](bool) { done = true; });
        storage.files().flush();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        return 2;
    }
    std::fputs("fait\n", stdout);
    std::fflush(stdout);
    return 0;
}
