// Reading a product page of the largest size fetched (900 000 characters), and pages built to
// make a backtracking scanner go quadratic.
#include "Import/PageScraper.h"

#include <QString>
#include <QUrl>
#include <benchmark/benchmark.h>

namespace {

const QUrl base(QStringLiteral("https://shop.example/jouets/train-electrique.html"));
constexpr qsizetype pageSize = 900000;

QString repeated(const QString &unit, qsizetype size)
{
    QString text;
    text.reserve(size + unit.size());
    while (text.size() < size)
        text += unit;
    text.truncate(size);
    return text;
}

// A shop page: a head full of meta and link tags, a body of markup, scripts and pictures, and
// structured data near the end, as the big shops serve them.
QString productPage(qsizetype size, bool structuredData)
{
    QString head = QStringLiteral(
        "<!doctype html><html lang=fr><head><meta charset=utf-8><title>Train &eacute;lectrique</title>");
    for (int i = 0; i < 60; ++i)
        head += QStringLiteral("<meta name=\"x-setting-%1\" content=\"value %1\">"
                               "<link rel=\"preload\" href=\"/static/chunk-%1.js\" as=\"script\">")
                    .arg(i);
    head += QStringLiteral("</head><body>");
    const QString block = QStringLiteral(
        "<div class=\"product-card\" data-id=\"1234\"><a href=\"/p/1234\"><img src=\"/img/1234-small.jpg\" "
        "srcset=\"/img/1234-small.jpg 1x, /img/1234-big.jpg 2x\" alt=\"Jouet num&eacute;ro 1234\" "
        "loading=lazy>"
        "</a><span class=price>12,99&nbsp;&euro;</span><script>window.dataLayer.push({\"event\":\"view\","
        "\"id\":1234});</script><p>Un jouet en bois, peint &agrave; la main, pour les enfants "
        "sages.</p></div>\n");
    const QString tail =
        !structuredData
            ? QStringLiteral("</body></html>")
            : QStringLiteral(
                  "<script type=\"application/ld+json\">{\"@type\":\"Product\",\"name\":\"Train\",\"image\":"
                  "[\"https:\\/\\/cdn.shop.example\\/"
                  "train.jpg\"],\"offers\":{\"price\":\"49.90\",\"priceCurrency\":\"EUR\"}}"
                  "</script></body></html>");
    return head + repeated(block, size - head.size() - tail.size()) + tail;
}

void parse(benchmark::State &state, const QString &page)
{
    const QLocale french(QLocale::French, QLocale::France);
    for (auto _ : state)
        benchmark::DoNotOptimize(PageScraper::parsePage(page, base, french));
    state.SetBytesProcessed(state.iterations() * page.size() * qsizetype(sizeof(QChar)));
}

void BM_ProductPage(benchmark::State &state)
{
    parse(state, productPage(state.range(0), true));
}
BENCHMARK(BM_ProductPage)->Arg(225000)->Arg(450000)->Arg(pageSize)->Unit(benchmark::kMillisecond);

// Without structured data the picture tags are read too.
void BM_ProductPageFromPictures(benchmark::State &state)
{
    parse(state, productPage(state.range(0), false));
}
BENCHMARK(BM_ProductPageFromPictures)->Arg(225000)->Arg(450000)->Arg(pageSize)->Unit(benchmark::kMillisecond);

QString hostilePage(int kind)
{
    switch (kind) {
    case 0: // tags that never close
        return repeated(QStringLiteral("<img "), pageSize);
    case 1: // titles that never end
        return repeated(QStringLiteral("<title "), pageSize) + QStringLiteral(">x");
    case 2: // structured data that never gives an address
        return repeated(QStringLiteral("\"image\": [ "), pageSize);
    case 3: // references that never end
        return repeated(QStringLiteral("&#x1234567890abcdef"), pageSize);
    case 4: // quoted values that never close
        return repeated(QStringLiteral("<meta a=\""), pageSize) + QLatin1Char('>');
    case 5: // one endless attribute name
        return QStringLiteral("<img ") + QString(pageSize, QLatin1Char('a')) + QStringLiteral(" b=1>");
    default: // one structured-data key followed by an endless run of blanks
        return QStringLiteral("{\"image\":") + QString(pageSize, QLatin1Char(' ')) + QLatin1Char('x');
    }
}

void BM_HostilePage(benchmark::State &state)
{
    parse(state, hostilePage(int(state.range(0))));
}
BENCHMARK(BM_HostilePage)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace
