// Text lookups: every shown text goes through one, often on each repaint.
#include "Support/Langue.h"

#include <benchmark/benchmark.h>

static void BM_TexteWithMarker(benchmark::State &state)
{
    const QString key = QStringLiteral("Annuler##undo");
    for (auto _ : state)
        benchmark::DoNotOptimize(Langue::texte(key));
}
BENCHMARK(BM_TexteWithMarker);

static void BM_TexteLong(benchmark::State &state)
{
    const QString key = QStringLiteral("Nouvelle liste ! L'ancienne t'attend dans « Mes listes ».");
    for (auto _ : state)
        benchmark::DoNotOptimize(Langue::texte(key));
}
BENCHMARK(BM_TexteLong);
