// The exports of a full sheet: 40 gifts cut from 1400 px pictures and 10 stickers. The ×3 page
// render, the whole PNG save (render, encoding, atomic write) and the PDF (×4 raster, compressed,
// written). The PDF run also reports the growth of the process's peak memory while it ran.
#include "Export/ExportPage.h"
#include "Export/Exporter.h"
#include "Import/ClipboardWatcher.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Platform/ClipboardSignals.h"
#include "Platform/FileSystem.h"
#include "Support/SeededRandom.h"
#include "Support/SerialQueue.h"

#include "BenchLists.h"
#include "BenchParts.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The seed alone decides the colours, so pictures repeat from run to run. The remainder keeps hues
// within the 0 to 359 that fromHsv accepts: seed 10 gives a backdrop from hue 10 to 50 and a disc
// of hue 350.
QImage photo(int seed)
{
    QImage picture(1400, 1050, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, 1050);
    backdrop.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 40, 230));
    backdrop.setColorAt(1, QColor::fromHsv((seed * 37 + 40) % 360, 60, 150));
    p.fillRect(picture.rect(), backdrop);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((seed * 71) % 360, 200, 200));
    p.drawEllipse(QPointF(700, 540), 380, 380);
    return picture;
}

// Kilobytes from a line of /proc/self/status ("VmHWM:", "VmRSS:").
qint64 statusKb(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Read whole, because files in /proc announce a size of 0. A line such as "VmRSS:   204800 kB"
    // loses its key and padding, then its unit, and gives 204800. A key that is not found gives 0,
    // like a file that cannot be opened.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeak()
{
    // On Linux, writing 5 here brings VmHWM down to the present resident size. Without it the peak
    // would still be the highest since the process started, other benchmarks included.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The order of the fields matters: they are destroyed from last to first, so the exporter goes
// before the queue, watcher, store and cache it points to, and the folder is removed last. The
// watcher likewise needs counter and events built before it.
struct Sheet {
    QTemporaryDir folder;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<ListStore> store;
    SystemClipboardCounter counter;
    SessionEvents events;
    ClipboardWatcher watcher{counter, events};
    SerialQueue exports;
    std::unique_ptr<Exporter> exporter;

    Sheet()
    {
        Storage::Settings configuration;
        Storage::Parts storageParts;
        configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
        BenchParts::fillStorage(storageParts, folder.filePath(QStringLiteral("settings.ini")));
        storageParts.journal = [](const QString &) {};
        storage = std::make_unique<Storage>(configuration, storageParts);
        // The lambda looks up storage through this at each call, so the Sheet must stay where it
        // was built.
        images = std::make_unique<ImageCache>(
            ImageCache::Parts{.imagesFolder = [this] { return storage->folders().images(); }, .read = PictureReading::atOnce()});
        const WishList list = benchList(40, 10);
        // Pictures go straight into the cache under the names the list uses; no picture file is
        // written.
        for (std::size_t i = 0; i < list.items.size(); ++i)
            images->insert(list.items[i].imageFile, photo(int(i)));
        storage->files().save(list);
        storage->record().set(list.id);
        ListStore::Parts parts;
        // The store receives the same list that was just saved, so memory and disk agree from the
        // start.
        parts.list = list;
        parts.scheduler = std::make_shared<ManualScheduler>();
        parts.play = [](ListStore::Sound) {};
        parts.journal = [](const QString &) {};
        BenchParts::fillStore(parts);
        store = std::make_unique<ListStore>(parts);
        Exporter::Parts exporting;
        exporting.store = store.get();
        exporting.clipboard = &watcher;
        // Goes through the same counter that the watcher was built on.
        exporting.putOnClipboard = [this](QMimeData *data) { counter.put(data); };
        exporting.images = images.get();
        exporting.journal = [](const QString &) {};
        exporting.queue = &exports;
        exporter = std::make_unique<Exporter>(exporting);
    }

    static Sheet &shared()
    {
        // Built once, at the first call. Each benchmark calls this before its loop, so drawing the
        // photos is not timed; their pixels, close to 6 MB apiece, are already resident when the
        // PDF run takes its starting point.
        static Sheet sheet;
        return sheet;
    }
};

void BM_RenderPageTimesThree(benchmark::State &state)
{
    Sheet &sheet = Sheet::shared();
    ImageCache *images = sheet.images.get();
    for (auto _ : state) {
        // Calls the renderer directly, without the exporter, so no encoding or writing is counted.
        auto image = ExportPage::render(sheet.store->list(), Exporter::pngScale,
                                        [images](const QString &name) -> std::optional<QImage> {
                                            // A null image means the cache does not hold that
                                            // name; it is passed on as no picture at all.
                                            const QImage held = images->held(name);
                                            return held.isNull() ? std::nullopt : std::optional<QImage>(held);
                                        });
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderPageTimesThree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePng(benchmark::State &state)
{
    Sheet &sheet = Sheet::shared();
    const QString path = sheet.folder.filePath(QStringLiteral("liste.png"));
    for (auto _ : state) {
        // No data and a failed write both end the run with an error, and the data is used only
        // once it is known to exist. The same path is written again at each iteration.
        const std::optional<QByteArray> data = sheet.exporter->pngData(Exporter::pngScale);
        if (!data || !FileSystem::writeAtomically(path, *data))
            state.SkipWithError("PNG not written");
    }
}
// Real time, since the calling thread's CPU time would leave out waits for the disk and work done
// on other threads.
BENCHMARK(BM_SavePng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WritePdf(benchmark::State &state)
{
    Sheet &sheet = Sheet::shared();
    const QString path = sheet.folder.filePath(QStringLiteral("liste.pdf"));
    double peakMb = 0;
    for (auto _ : state) {
        // The peak is reset before the resident size is read, so both start from about the same
        // level, and the clock is stopped so that neither step is timed.
        state.PauseTiming();
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        state.ResumeTiming();
        if (!sheet.exporter->writePDF(path))
            state.SkipWithError("PDF not written");
        // Growth over the starting size, in MB: a peak of 502400 kB from 400000 kB gives 100. The
        // largest growth of all iterations is kept.
        peakMb = std::max(peakMb, double(statusKb("VmHWM:") - before) / 1024);
    }
    state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
