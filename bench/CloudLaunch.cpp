// The launch with synchronisation on and range(0) lists of about 1 MB on each side (the same lists, each
// changed on both sides, never brought across before), against the same launch with nothing to merge
// (synchronisation off): the first frame of the sheet, the open list shown, and the longest gap of the GUI
// thread's 5 ms heartbeat meanwhile. In process, offscreen, on private folders.
#include "App/Application.h"
#include "App/Services.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"
#include "BenchSession.h"
#include "Model/ListCoding.h"
#include "Model/ListKeeper.h"
#include "Views/RootView.h"
#include "Views/Sheet/SheetScene.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>

namespace {

using namespace BenchSession;

// A list of 60 gifts whose outlines make it about 1 MB, its gifts' titles marked with side.
WishList megabyteList(const QUuid &id, const QString &side)
{
    // The fresh list's own id is replaced, so the two calls made with one id give two versions of
    // the same list, which differ in their titles.
    WishList list = WishList::makeNew();
    list.id = id;
    list.title = QStringLiteral("Liste ") + side;
    for (int i = 0; i < 60; ++i) {
        WishItem gift;
        // Derived from the list's id and the gift's rank, never from side, so gift i has the same
        // id on both sides. If the hash ends in 04321, gift 7 gets 4321007, padded to the 12
        // digits a UUID's last group needs: 000004321007. The factor 1000 keeps ranks 0 to 59 from
        // running into the next hash value.
        gift.id = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(qHash(id) % 100000 * 1000 + i, 12, 10, QLatin1Char('0')));
        gift.imageFile = QStringLiteral("absente-%1.png").arg(i);
        gift.title = side + QString::number(i);
        gift.center = {60.0 + 8 * i, 100.0 + 11 * i};
        // 400 / 63.66 is about 2π, so the points make one closed turn, with coordinates from 0.1
        // to 0.9 of the picture. The phase changes with i, which gives the gifts different shapes.
        // These 24,000 points are nearly all of the file's weight.
        for (int p = 0; p < 400; ++p)
            gift.cutPolygon.push_back({0.5 + 0.4 * std::cos(p / 63.66 + i), 0.5 + 0.4 * std::sin(p / 63.66 + i * 0.5)});
        list.items.push_back(gift);
    }
    return list;
}

void writeList(const QString &folder, const WishList &list)
{
    QDir().mkpath(folder);
    // Named after the list's id, so both versions of a list bear the same file name in their two
    // folders.
    QFile file(folder + QLatin1Char('/') + ListCoding::uuidText(list.id) + QStringLiteral(".json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(ListCoding::encode(list));
}

void launchOn(benchmark::State &state, bool merging)
{
    const int lists = int(state.range(0));
    // The lists are written and the application torn down inside the loop, so the benchmark's own
    // time includes both; the launch itself is told by the counters and the printed line.
    for (auto _ : state) {
        QTemporaryDir root;
        const QString local = root.filePath(QStringLiteral("data/Hollyquill"));
        const QString cloudRoot = root.filePath(QStringLiteral("Nextcloud"));
        QDir().mkpath(cloudRoot);
        for (int i = 0; i < lists; ++i) {
            const QUuid id = QUuid::createUuid();
            // Both sides are written whether merging or not, so the two benchmarks start from the
            // same files and differ in one setting.
            writeList(local + QStringLiteral("/listes"), megabyteList(id, QStringLiteral("ici")));
            writeList(cloudRoot + QStringLiteral("/Hollyquill/listes"), megabyteList(id, QStringLiteral("là-bas")));
        }
        // Set before Services is made, so the whole launch sees this iteration's folders and no
        // folder inherited from the caller's environment.
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        qputenv("HOLLYQUILL_NUAGE", cloudRoot.toUtf8());
        qunsetenv("HOLLYQUILL_DOSSIER");
        std::unique_ptr<Services> services = std::make_unique<Services>();
        services->settings().setValue(QStringLiteral("synchroICloud"), merging);
        services->settings().setValue(QStringLiteral("synchroICloudFusionnee"), false);
        services->settings().setValue(QStringLiteral("tutoVu"), true);
        std::unique_ptr<Application> app;
        PaintCounter painted;
        double firstFrameMs = -1;
        QElapsedTimer clock;
        const Figures figures = play(
            [&] {
                // Services already exists here: the figures include building the Application but
                // not its services.
                clock.start();
                app = std::make_unique<Application>(*services);
                // A scroll area paints through its viewport, hence the filter there; it is in
                // place before didFinishLaunching so that the first paint is counted.
                app->sheet().window()->rootView()->viewport()->installEventFilter(&painted);
                app->didFinishLaunching();
            },
            [&] {
                // Noted when play next asks this condition, not within the paint, so it can be
                // slightly late. It stays at -1 if play returns before any paint.
                if (firstFrameMs < 0 && painted.paints > 0)
                    firstFrameMs = clock.nsecsElapsed() / 1e6;
                return app && app->sheet().keeper().listArrived() && app->sheet().store().busyCount() == 0 &&
                       app->sheet().scene().showsEveryGift() && firstFrameMs >= 0;
            });
        state.counters["first_frame_ms"] = firstFrameMs;
        state.counters["list_shown_ms"] = figures.doneMs;
        state.counters["longest_stall_ms"] = figures.stallMs;
        std::cout << (merging ? "merging " : "nothing to merge ") << lists << " lists: first frame " << firstFrameMs
                  << " ms, list shown " << figures.doneMs << " ms, longest stall " << figures.stallMs << " ms\n";
        // The Application was built on *services, so it has to go first.
        app.reset();
        services.reset();
        qunsetenv("HOLLYQUILL_NUAGE");
    }
}

void BM_LaunchMergingTheCloudFolder(benchmark::State &state)
{
    launchOn(state, true);
}
void BM_LaunchWithNothingToMerge(benchmark::State &state)
{
    launchOn(state, false);
}
// Three fixed iterations, as 30 lists mean writing about 60 MB each time.
BENCHMARK(BM_LaunchMergingTheCloudFolder)->Arg(30)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchWithNothingToMerge)->Arg(30)->Arg(3)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
