// The autosave path: encoding the open list, reading it back, comparing two copies.
#include "Model/ListCoding.h"

#include "Support/SeededRandom.h"

#include "BenchLists.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

void encodeList(benchmark::State &state)
{
    const WishList list = benchList();
    for (auto _ : state)
        benchmark::DoNotOptimize(ListCoding::encode(list));
    state.counters["bytes"] = double(ListCoding::encode(list).size());
}
BENCHMARK(encodeList)->Unit(benchmark::kMicrosecond);

// What an autosave costs when nothing changed: encode and compare with the bytes last written.
void encodeAndCompareBytes(benchmark::State &state)
{
    const WishList list = benchList();
    const QByteArray written = ListCoding::encode(list);
    for (auto _ : state)
        benchmark::DoNotOptimize(ListCoding::encode(list) == written);
}
BENCHMARK(encodeAndCompareBytes)->Unit(benchmark::kMicrosecond);

void decodeList(benchmark::State &state)
{
    const QByteArray bytes = ListCoding::encode(benchList());
    for (auto _ : state)
        benchmark::DoNotOptimize(ListCoding::decode(bytes));
}
BENCHMARK(decodeList)->Unit(benchmark::kMicrosecond);

// Two equal lists held separately: every field of every piece is compared.
void compareLists(benchmark::State &state)
{
    const WishList a = benchList();
    const WishList b = ListCoding::decode(ListCoding::encode(a));
    if (!(a == b))
        state.SkipWithError("the copies differ");
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(compareLists)->Unit(benchmark::kMicrosecond);

void mergeGifts(benchmark::State &state)
{
    const WishList base = benchList();
    WishList mine = base;
    mine.items[10].title = QStringLiteral("changé ici");
    WishList theirs = base;
    theirs.items[20].center = {1, 2};
    for (auto _ : state)
        benchmark::DoNotOptimize(WishList::mergedElements(base.items, mine.items, theirs.items));
}
BENCHMARK(mergeGifts)->Unit(benchmark::kMicrosecond);

} // namespace
