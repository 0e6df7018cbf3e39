// Cost of each sound's first playing: synthesis plus WAV coding.
#include "Support/Synth.h"

#include <benchmark/benchmark.h>

namespace {

// The generator is a template argument, so each instantiation times one sound. make() is called
// inside the loop, which makes every iteration pay for synthesis as well as coding.
template <std::vector<float> (*make)()> void synthAndWrap(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray wav = Synth::wav(make());
        // Nothing else reads the bytes; this keeps the compiler from discarding the work.
        benchmark::DoNotOptimize(wav.constData());
    }
}

} // namespace

BENCHMARK(synthAndWrap<&Synth::rustle>)->Name("rustle")->Unit(benchmark::kMicrosecond);
BENCHMARK(synthAndWrap<&Synth::crumple>)->Name("crumple")->Unit(benchmark::kMicrosecond);
BENCHMARK(synthAndWrap<&Synth::boop>)->Name("boop")->Unit(benchmark::kMicrosecond);
BENCHMARK(synthAndWrap<&Synth::snip>)->Name("snip")->Unit(benchmark::kMicrosecond);
BENCHMARK(synthAndWrap<&Synth::tap>)->Name("tap")->Unit(benchmark::kMicrosecond);
BENCHMARK(synthAndWrap<&Synth::pop>)->Name("pop")->Unit(benchmark::kMicrosecond);
