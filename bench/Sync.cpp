#include "BenchLists.h"
#include "BenchParts.h"
#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Support/Scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<Storage> makeStorage(const QTemporaryDir &root, bool withCloud = false)
{
    Storage::Settings c;
    Storage::Parts storageParts;
    c.localFolder = root.path() + QStringLiteral("/local");
    const QString settingsPath = root.path() + QStringLiteral("/reglages.ini");
    if (withCloud) {
        c.cloudRoot = root.path() + QStringLiteral("/Nextcloud");
        QDir().mkpath(c.cloudRoot);
        QSettings(settingsPath, QSettings::IniFormat).setValue(QStringLiteral("synchroICloud"), false);
    }
    BenchParts::fillStorage(storageParts, settingsPath);
    storageParts.journal = [](const QString &) {};
    return std::make_unique<Storage>(std::move(c), std::move(storageParts));
}

// A store and its keeper on storage with a manual scheduler, silent, launched.
std::unique_ptr<BenchParts::Keeping> sheetOn(Storage &storage, ImageCache &images)
{
    ListStore::Parts parts;
    parts.scheduler = std::make_shared<ManualScheduler>();
    parts.play = [](ListStore::Sound) {};
    parts.journal = [](const QString &) {};
    return BenchParts::keep(storage, images, parts);
}

// Fills the working folder with lists of 10 gifts and one small picture per gift.
void fill(Storage &storage, int lists)
{
    for (int i = 0; i < lists; ++i) {
        const WishList list = benchList(10, 0);
        storage.files().save(list);
        for (const WishItem &item : list.items) {
            QFile picture(storage.folders().images() + QLatin1Char('/') + item.imageFile);
            if (picture.open(QIODevice::WriteOnly))
                picture.write("png");
        }
    }
}

// A look that finds nothing: two folder listings and a comparison, no list file opened.
void BM_ChangesSinceLastLook(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root);
    fill(*storage, int(state.range(0)));
    storage->changes().changesSinceLastLook();
    for (auto _ : state)
        benchmark::DoNotOptimize(storage->changes().changesSinceLastLook());
}
BENCHMARK(BM_ChangesSinceLastLook)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// Switches the cloud folder and waits until the GUI thread hears of its end.
void switchCloud(Storage &storage, bool on)
{
    bool done = false;
    storage.cloud().useICloud(on, [&](bool) { done = true; });
    storage.files().flush();
    while (!done)
        QCoreApplication::processEvents();
}

// Switching the cloud folder off and on again once everything was brought across: every list read on both
// sides and found the same, nothing written (the pictures are there already).
void BM_SwitchBackAndForth(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root, true);
    fill(*storage, int(state.range(0)));
    switchCloud(*storage, true);
    switchCloud(*storage, false);
    for (auto _ : state) {
        switchCloud(*storage, true);
        switchCloud(*storage, false);
    }
}
BENCHMARK(BM_SwitchBackAndForth)->Arg(50)->Unit(benchmark::kMillisecond);

// The cloud folder switched on from the sheet, twenty lists of ten gifts and range(0) pictures of 200 KB
// on this machine: the time the GUI thread is kept by the ask (manual time). The lists and pictures are
// then brought across, and the list shown, while the sheet goes on.
void BM_CloudSwitchKeepsTheGuiThread(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir root;
        auto storage = makeStorage(root, true);
        fill(*storage, 20);
        const QByteArray picture(200 * 1024, 'p');
        for (int i = 0; i < state.range(0); ++i) {
            QFile file(storage->folders().images() + QStringLiteral("/photo-%1.png").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(picture);
        }
        storage->files().flush();
        ImageCache images({.imagesFolder = [&storage] { return storage->folders().images(); }, .read = PictureReading::atOnce()});
        const std::unique_ptr<BenchParts::Keeping> sheet = sheetOn(*storage, images);
        QElapsedTimer asked;
        asked.start();
        sheet->keeper->setICloudSync(true);
        state.SetIterationTime(double(asked.nsecsElapsed()) / 1e9);
        storage->files().flush();
        while (sheet->store->busyCount() > 0 || !storage->folders().isInCloud())
            QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CloudSwitchKeepsTheGuiThread)
    ->Arg(200)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The reload of an open list of 100 gifts changed elsewhere, edited here: load, three-way merge, write back.
void BM_ReloadMergedOpenList(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root);
    WishList list = benchList(100, 0);
    storage->files().save(list);
    storage->record().set(list.id);
    ImageCache images({.imagesFolder = [&storage] { return storage->folders().images(); }, .read = PictureReading::atOnce()});
    const std::unique_ptr<BenchParts::Keeping> sheet = sheetOn(*storage, images);
    ListStore &store = *sheet->store;
    int n = 0;
    for (auto _ : state) {
        store.setText(ListStore::ListText::title, QStringLiteral("ici ") + QString::number(n));
        WishList theirs = sheet->keeper->base().value_or(store.list());
        theirs.message = QStringLiteral("là-bas ") + QString::number(n++);
        QFile file(storage->folders().listPath(list.id));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(ListCoding::encode(theirs));
        file.close();
        file.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000 + n, Qt::UTC),
                         QFileDevice::FileModificationTime);
        sheet->keeper->syncFromDisk();
    }
}
BENCHMARK(BM_ReloadMergedOpenList)->Unit(benchmark::kMicrosecond);

} // namespace
