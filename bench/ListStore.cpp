// What every edit pays: the commit (copy, equality test, snapshot for undo) and the autosave that
// follows it (encoding, then the write, or the skip when the bytes are those last written).
#include "Model/ImageCache.h"
#include "Model/ListStore.h"

#include "Model/ListCoding.h"
#include "Model/Storage.h"
#include "Support/SeededRandom.h"

#include <QTemporaryDir>
#include <QUndoStack>
#include "BenchLists.h"
#include "BenchParts.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

struct SeededSource final : RandomSource {
    SeededRandom random{7};
    double uniform(double lo, double hi) override { return random.uniform(lo, hi); }
    int below(int count) override { return int(random.next() % std::uint64_t(count)); }
};

// A store on a 100-gift list in a temporary folder, with an undo stack and a hand-driven clock.
struct Bench {
    QTemporaryDir folder;
    std::unique_ptr<Storage> storage;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    ImageCache images{{.imagesFolder = [this] { return storage->folders().images(); }, .read = {}}};
    QUndoStack undo;
    std::unique_ptr<BenchParts::Keeping> sheet;
    ListStore *store = nullptr;

    Bench()
    {
        Storage::Settings configuration;
        Storage::Parts storageParts;
        configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
        BenchParts::fillStorage(storageParts, folder.filePath(QStringLiteral("settings.ini")));
        storageParts.journal = [](const QString &) {};
        storage = std::make_unique<Storage>(configuration, storageParts);
        const WishList list = benchList();
        storage->files().save(list);
        storage->record().set(list.id);
        ListStore::Parts parts;
        parts.scheduler = scheduler;
        parts.random = std::make_shared<SeededSource>();
        parts.play = [](ListStore::Sound) {};
        parts.journal = [](const QString &) {};
        sheet = BenchParts::keep(*storage, images, parts);
        store = sheet->store.get();
        store->setUndoStack(&undo);
    }

    void nudge(std::size_t index, double dx)
    {
        store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(),
                      [&](WishList &list) { list.items[index].center.x += dx; });
    }

    void autosave() { scheduler->advance(ListKeeper::autosaveDelay); }
};

// A commit that changes nothing: copy and equality test only.
void commitUnchanged(benchmark::State &state)
{
    Bench bench;
    for (auto _ : state)
        bench.store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(), [](WishList &) {});
}
BENCHMARK(commitUnchanged)->Unit(benchmark::kMicrosecond);

// One edit of the top gift, then its autosave, which writes the file.
void commitAndAutosave(benchmark::State &state)
{
    Bench bench;
    double dx = 1;
    for (auto _ : state) {
        bench.nudge(99, dx);
        dx = -dx;
        bench.autosave();
    }
}
BENCHMARK(commitAndAutosave)->Unit(benchmark::kMicrosecond);

// An edit and its reverse in one burst: the autosave encodes and finds the bytes already written.
void commitAndAutosaveSkipped(benchmark::State &state)
{
    Bench bench;
    for (auto _ : state) {
        bench.nudge(50, 1);
        bench.nudge(50, -1);
        bench.autosave();
    }
}
BENCHMARK(commitAndAutosaveSkipped)->Unit(benchmark::kMicrosecond);

// The commit alone, without the autosave: copy, mutation, equality test, snapshot onto the undo stack.
void commitOnly(benchmark::State &state)
{
    Bench bench;
    double dx = 1;
    for (auto _ : state) {
        bench.nudge(0, dx);
        dx = -dx;
    }
    bench.sheet.reset(); // the pending autosave goes with the keeper
}
BENCHMARK(commitOnly)->Unit(benchmark::kMicrosecond);

} // namespace
