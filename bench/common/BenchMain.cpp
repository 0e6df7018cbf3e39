// Shared main of the benchmarks: an offscreen application object, then Google Benchmark.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv); // widgets too: the sheet's view
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
