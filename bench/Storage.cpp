#include "Model/Storage.h"

#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Platform/Clock.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include "BenchLists.h"
#include "BenchParts.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<Storage> makeStorage(const QTemporaryDir &root)
{
    Storage::Configuration c;
    c.localFolder = root.path() + QStringLiteral("/local");
    BenchParts::fillStorage(c, root.path() + QStringLiteral("/reglages.ini"));
    c.journal = [](const QString &) {};
    return std::make_unique<Storage>(std::move(c));
}

// The autosave of an unchanged list: one encoding and one comparison, no write.
void BM_SaveUnchanged100Gifts(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root);
    const WishList list = benchList(100, 0);
    storage->save(list);
    for (auto _ : state)
        storage->save(list);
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
        storage->save(list);
    }
}
BENCHMARK(BM_SaveChanged100Gifts)->Unit(benchmark::kMicrosecond);

// The library's reload: every list file read and decoded.
void BM_Summaries50Lists(benchmark::State &state)
{
    QTemporaryDir root;
    auto storage = makeStorage(root);
    for (int i = 0; i < 50; ++i)
        storage->save(benchList(20, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(storage->summaries());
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
        ImageCache cache([&] { return storage->imagesFolder(); });
        benchmark::DoNotOptimize(cache.thumbnailReader(name, 160)());
    }
}
BENCHMARK(BM_Thumbnail160)->Unit(benchmark::kMillisecond);

} // namespace
