// The cost of journal calls while the journal is off: callers put them everywhere.
#include "Support/Journal.h"

#include <benchmark/benchmark.h>

// Times note and timed with a small lambda each, and reports an error instead of a figure when the
// journal is on.
static void BM_NoteOff(benchmark::State &state)
{
    if (Journal::isOn())
        state.SkipWithError("HOLLYQUILL_JOURNAL is set");
    int built = 0;
    for (auto _ : state) {
        // The text is built inside the lambda, so built rises only if note calls it.
        Journal::note([&built] {
            ++built;
            return QStringLiteral("glisser : ") + QString::number(built);
        });
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_NoteOff);

static void BM_TimedOff(benchmark::State &state)
{
    if (Journal::isOn())
        state.SkipWithError("HOLLYQUILL_JOURNAL is set");
    int steps = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Journal::timed(QStringLiteral("pas"), 0.05, [&steps] { return ++steps; }));
}
BENCHMARK(BM_TimedOff);
