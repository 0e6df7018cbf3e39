// The magazine title is laid out afresh whenever its text or the sheet scale changes, and its
// symbols are fetched on every repaint.
#include "Drawing/RansomTitle.h"

#include "Platform/FontBook.h"
#include "Platform/SymbolBook.h"

#include <QFontMetricsF>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// 40 characters, accents and a number included.
const QString title = QStringLiteral("Ma liste pour le Père Noël, année 2025 !");

} // namespace

static void BM_TitleWords(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RansomTitle::words(title));
}
BENCHMARK(BM_TitleWords);

static void BM_TitleLayoutMeasured(benchmark::State &state)
{
    QImage device(8, 8, QImage::Format_ARGB32_Premultiplied);
    const auto measure = [&device](const QString &text, const QString &font, double px) {
        const QFontMetricsF metrics(FontBook::font(font, px, &device), &device);
        return QSizeF(metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(RansomTitle::layout(title, 1, 530, measure));
}
BENCHMARK(BM_TitleLayoutMeasured)->Unit(benchmark::kMicrosecond);

static void BM_SymbolPath(benchmark::State &state)
{
    const SymbolBook &book = SymbolBook::shared();
    const int weight = int(state.range(0));
    book.path(QStringLiteral("heart.fill"), 14, weight);
    for (auto _ : state)
        benchmark::DoNotOptimize(book.path(QStringLiteral("heart.fill"), 14, weight));
}
BENCHMARK(BM_SymbolPath)->Arg(QFont::Normal)->Arg(QFont::Black);
