// Opening the library over 200 saved lists, each with a 900-pixel picture for its miniature, from a
// cold picture cache: how long the GUI thread takes until the popover is up (the measured time), how
// long until the five rows on screen show their miniatures and until all 200 are in, and the longest
// single stretch the GUI thread was busy meanwhile.
#include "BenchLists.h"
#include "Model/ListShelves.h"
#include "BenchParts.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Support/WorkerPool.h"
#include "Views/Popovers/LibraryPopover.h"
#include "Views/Popovers/LibraryRow.h"
#include "Views/Popovers/LibraryView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int listCount = 200;

struct Library {
    QTemporaryDir root;
    std::unique_ptr<Storage> storage;

    Library()
    {
        Storage::Settings c;
        Storage::Parts storageParts;
        c.localFolder = root.path() + QStringLiteral("/local");
        BenchParts::fillStorage(storageParts, root.path() + QStringLiteral("/reglages.ini"));
        storageParts.journal = [](const QString &) {};
        storage = std::make_unique<Storage>(std::move(c), std::move(storageParts));
        QImage picture(900, 900, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 100; y < 800; ++y)
            for (int x = 150; x < 750; ++x)
                picture.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, 255));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        for (int i = 0; i < listCount; ++i) {
            WishList list = benchList(12, 4);
            list.title = QStringLiteral("Liste %1").arg(i);
            storage->files().save(list);
            for (const WishItem &item : list.items) {
                QFile file(storage->folders().images() + QLatin1Char('/') + item.imageFile);
                if (file.open(QIODevice::WriteOnly))
                    file.write(png);
            }
        }
        // Every list on disk before the library opens: a list whose write ends while the library reads
        // the folder can be left out of that reading.
        storage->files().flush();
    }
};

void BM_OpenLibrary200Lists(benchmark::State &state)
{
    static Library library;
    static const std::unique_ptr<QThreadPool> readers = WorkerPool::makeReaders();
    double miniatures = 0, shownMiniatures = 0, stall = 0;
    for (auto _ : state) {
        ImageCache images({.imagesFolder = [&] { return library.storage->folders().images(); }, .read = {}}); // cold: every miniature read
        ListStore::Parts parts;
        parts.journal = [](const QString &) {};
        const std::unique_ptr<BenchParts::Keeping> sheet = BenchParts::keep(*library.storage, images, parts);
        QElapsedTimer clock;
        clock.start();
        LibraryPopover popover(*sheet->store, *sheet->keeper, [] { return ListShelves::read(library.storage->files(), library.storage->kept()); }, images, *readers, {});
        popover.popUp(QRect(400, 40, 30, 30), Popover::Side::below);
        const double visible = clock.nsecsElapsed() / 1e9;
        bool done = false;
        QObject::connect(popover.view(), &LibraryView::miniaturesShown, &popover, [&] { done = true; });
        // A heartbeat posted again at each beat, in line with every other posted event: the longest
        // gap between beats is the GUI thread's longest busy stretch.
        double longest = 0;
        QElapsedTimer beat;
        beat.start();
        QObject pulse;
        double firstRows = 0; // the rows the popover shows without scrolling
        std::function<void()> next = [&] {
            longest = std::max(longest, beat.nsecsElapsed() / 1e6);
            const std::vector<LibraryRow *> rows = popover.view()->rows();
            if (firstRows == 0 && rows.size() >= 5
                && std::all_of(rows.begin(), rows.begin() + 5, [](LibraryRow *r) { return r->miniature().has_value(); }))
                firstRows = clock.nsecsElapsed() / 1e6;
            beat.restart();
            if (!done)
                QMetaObject::invokeMethod(&pulse, next, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(&pulse, next, Qt::QueuedConnection);
        while (!done && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents);
        miniatures += clock.nsecsElapsed() / 1e6;
        shownMiniatures += firstRows;
        stall = std::max(stall, longest);
        state.SetIterationTime(visible);
        if (popover.view()->rows().size() != size_t(listCount))
            state.SkipWithError("rows missing");
    }
    state.counters["shownMiniaturesMs"] = benchmark::Counter(shownMiniatures / double(state.iterations()));
    state.counters["allMiniaturesMs"] = benchmark::Counter(miniatures / double(state.iterations()));
    state.counters["longestGuiSliceMs"] = benchmark::Counter(stall);
}
BENCHMARK(BM_OpenLibrary200Lists)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
