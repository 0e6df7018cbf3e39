// The autosave path: encoding the open list, reading it back, comparing two copies.
#include "Model/ListCoding.h"

#include "Support/SeededRandom.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// 100 gifts with 80-point cut polygons and 30 stickers.
WishList bigList()
{
    SeededRandom random(2025);
    WishList list = WishList::makeNew();
    for (int i = 0; i < 100; ++i) {
        WishItem item;
        item.imageFile = ListCoding::uuidText(item.id) + QStringLiteral(".png");
        item.imageAspect = random.uniform(0.5, 2);
        for (int k = 0; k < 80; ++k) {
            const double angle = 2 * M_PI * k / 80;
            item.cutPolygon.push_back(
                {0.5 + 0.45 * std::cos(angle) * random.uniform(0.9, 1), 0.5 + 0.45 * std::sin(angle)});
        }
        item.center = {random.uniform(60, 540), random.uniform(80, 780)};
        item.width = random.uniform(110, 230);
        item.rotation = random.uniform(-8, 8);
        item.title = QStringLiteral("Cadeau numéro %1").arg(i);
        item.price = QStringLiteral("%1,99 €").arg(i);
        item.link = QStringLiteral("https://www.example.fr/jouets/produit-%1?ref=liste").arg(i);
        item.tape = allTapeStyles()[std::size_t(i) % 5];
        item.tapeAngle = random.uniform(-10, 10);
        item.tapeOffset = random.uniform(-0.5, 0.5);
        item.addedAt = QDateTime::fromSecsSinceEpoch(1764576000 + i * 60, Qt::UTC);
        list.items.push_back(item);
    }
    for (int i = 0; i < 30; ++i) {
        list.stickers.push_back(Sticker{QUuid::createUuid(),
                                        allStickerKinds()[std::size_t(i) % 12],
                                        {random.uniform(20, 580), random.uniform(20, 828)},
                                        random.uniform(36, 50),
                                        random.uniform(-22, 22)});
    }
    return list;
}

void encodeList(benchmark::State &state)
{
    const WishList list = bigList();
    for (auto _ : state)
        benchmark::DoNotOptimize(ListCoding::encode(list));
    state.counters["bytes"] = double(ListCoding::encode(list).size());
}
BENCHMARK(encodeList)->Unit(benchmark::kMicrosecond);

// What an autosave costs when nothing changed: encode and compare with the bytes last written.
void encodeAndCompareBytes(benchmark::State &state)
{
    const WishList list = bigList();
    const QByteArray written = ListCoding::encode(list);
    for (auto _ : state)
        benchmark::DoNotOptimize(ListCoding::encode(list) == written);
}
BENCHMARK(encodeAndCompareBytes)->Unit(benchmark::kMicrosecond);

void decodeList(benchmark::State &state)
{
    const QByteArray bytes = ListCoding::encode(bigList());
    for (auto _ : state)
        benchmark::DoNotOptimize(ListCoding::decode(bytes));
}
BENCHMARK(decodeList)->Unit(benchmark::kMicrosecond);

// Two equal lists held separately: every field of every piece is compared.
void compareLists(benchmark::State &state)
{
    const WishList a = bigList();
    const WishList b = ListCoding::decode(ListCoding::encode(a));
    if (!(a == b))
        state.SkipWithError("the copies differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(compareLists)->Unit(benchmark::kMicrosecond);

void mergeGifts(benchmark::State &state)
{
    const WishList base = bigList();
    WishList mine = base;
    mine.items[10].title = QStringLiteral("changé ici");
    WishList theirs = base;
    theirs.items[20].center = {1, 2};
    for (auto _ : state)
        benchmark::DoNotOptimize(WishList::mergedElements(base.items, mine.items, theirs.items));
}
BENCHMARK(mergeGifts)->Unit(benchmark::kMicrosecond);

} // namespace
