#include "Model/Storage.h"
#include "Model/ListShelves.h"

#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include "BenchLists.h"
#include "BenchParts.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<Storage> makeStorage(const QTemporaryDir &root)
{
    Storage::Settings c;
    Storage::Parts storageParts;
    c.localFolder = root.path() + QStringLiteral("/local");
    BenchParts::fillStorage(storageParts, root.path() + QStringLiteral("/reglages.ini"));
    storageParts.journal = [](const QString &) {};
    return std::make_unique<Storage>(std::move(c), std::move(storageParts));
}

// The autosave of an unchanged list: one encoding and one comparison, no write.
void BM_SaveUnchanged100Gifts(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root);
    const WishList list = benchList(100, 0);
    storage->files().save(list);
    for (auto _ : state)
        storage->files().save(list);
}
BENCHMARK(BM_SaveUnchanged100Gifts)->Unit(benchmark::kMicrosecond);

// A changed list: encoding plus the atomic, flushed write.
void BM_SaveChanged100Gifts(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root);
    WishList list = benchList(100, 0);
    int n = 0;
    for (auto _ : state) {
        list.title = QString::number(++n);
        storage->files().save(list);
    }
}
BENCHMARK(BM_SaveChanged100Gifts)->Unit(benchmark::kMicrosecond);

// A list file replaced as the list files' writer replaces it: the file read and compared with the version
// last written, the new bytes made durable, one look at the file without reading it, the new file swapped
// in. The counters give the time from that look to the end of the swap: where a file system cannot swap,
// another copy's write landing in that time would be replaced unseen.
void BM_ReplaceWindow100Gifts(benchmark::State &state)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/liste.json");
    WishList list = benchList(100, 0);
    QByteArray written = ListCoding::encode(list);
    if (!FileSystem::writeAtomically(path, written)) {
        state.SkipWithError("no file to replace");
        return;
    }
    const auto same = [](const FileSystem::Entry &a, const FileSystem::Entry &b) {
        return a.modified == b.modified && a.inode == b.inode && a.size == b.size;
    };
    std::vector<double> windows;
    int n = 0;
    for (auto _ : state) {
        list.title = QString::number(++n);
        const QByteArray bytes = ListCoding::encode(list);
        FileSystem::Entry read;
        if (FileSystem::readRegular(path, nullptr, std::nullopt, &read) != written) {
            state.SkipWithError("the file is not the version last written");
            return;
        }
        const FileSystem::Replacement put = FileSystem::replaceChecked(
            path, bytes, [&](const std::optional<FileSystem::Entry> &now) { return now && same(*now, read); });
        if (put.result != FileSystem::Replacement::Result::replaced || put.displaced != written) {
            state.SkipWithError("the file was not replaced as read");
            return;
        }
        written = bytes;
        windows.push_back(std::chrono::duration<double, std::micro>(put.window).count());
    }
    std::sort(windows.begin(), windows.end());
    if (windows.empty())
        return;
    state.counters["window_median_us"] = windows[windows.size() / 2];
    state.counters["window_p99_us"] = windows[std::min(windows.size() - 1, windows.size() * 99 / 100)];
    state.counters["window_max_us"] = windows.back();
}
BENCHMARK(BM_ReplaceWindow100Gifts)->Unit(benchmark::kMicrosecond);

// The library's reload: every list file read and decoded.
void BM_Summaries50Lists(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root);
    for (int i = 0; i < 50; ++i)
        storage->files().save(benchList(20, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ListShelves::summaries(storage->files()));
}
BENCHMARK(BM_Summaries50Lists)->Unit(benchmark::kMillisecond);

// A 160-pixel preview of a 1600 x 1200 picture, read as the library's rows read it on a worker.
void BM_Thumbnail160(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root);
    QImage image(1600, 1200, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString name = storage->saveImage(bytes, QStringLiteral("png"));
    for (auto _ : state) {
        ImageCache cache({.imagesFolder = [&] { return storage->folders().images(); }, .read = PictureReading::atOnce()});
        benchmark::DoNotOptimize(cache.thumbnailReader(name, 160)());
    }
}
BENCHMARK(BM_Thumbnail160)->Unit(benchmark::kMillisecond);

} // namespace
