// The painters of the sheet on a ×2 screen: the paper at 1200 × 1696 pixels (a resize step of the
// cached sheet), one tape strip, a 220-point piece cut along 80 points from a 1400 px picture, a
// frame of snow over the sheet and a frame of the cutting animation over that piece.
// Qt's raster engine hands large blends to its own worker threads, so the CPU column counts the
// whole process: the cost on one core.
#include "Drawing/CutOverlay.h"
#include "Drawing/CutoutPiece.h"
#include "Drawing/GiftPainter.h"
#include "Drawing/ItemLabel.h"
#include "Drawing/SheetHeader.h"
#include "Drawing/Signature.h"
#include "Drawing/OffcutPiece.h"
#include "Drawing/PaperPainter.h"
#include "Drawing/PieceGround.h"
#include "Drawing/SnowPainter.h"
#include "Drawing/StickerGlyph.h"
#include "Drawing/TapeView.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double ratio = 2;
constexpr QSizeF pieceFrame{220, 165};

QImage canvas(QSizeF size)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

QImage photo()
{
    QImage picture(1400, 1050, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient backdrop(0, 0, 1400, 1050);
    backdrop.setColorAt(0, QColor(200, 210, 230));
    backdrop.setColorAt(1, QColor(90, 60, 40));
    p.fillRect(picture.rect(), backdrop);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QPointF(700, 525), 400, 380);
    return picture;
}

std::vector<Point> wobblyOutline(int count)
{
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        const double r = 0.44 + 0.04 * std::sin(7 * a) + 0.02 * std::cos(13 * a);
        points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return points;
}

void paper(benchmark::State &state, PaperStyle style)
{
    const QSizeF page(600, 848);
    QImage image = canvas(page);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        PaperPainter::paint(p, style, page, 30);
    }
}

void tape(benchmark::State &state, TapeStyle style)
{
    const QSizeF strip(92, 19);
    QImage image = canvas(QSizeF(100, 30));
    for (auto _ : state) {
        QPainter p(&image);
        p.translate(4, 4);
        TapeView::paint(p, style, 0x7acfd4936f9717fcULL, strip);
    }
}

void piece(benchmark::State &state, bool cached)
{
    const QImage picture = photo();
    const std::vector<Point> outline = wobblyOutline(80);
    QImage image = canvas(pieceFrame);
    for (auto _ : state) {
        if (!cached)
            PieceGround::clear();
        QPainter p(&image);
        CutoutPiece::paint(p, &picture, outline, pieceFrame, 1, 1);
    }
}

void offcut(benchmark::State &state)
{
    const QImage picture = photo();
    const std::vector<Point> outline = wobblyOutline(80);
    QImage image = canvas(pieceFrame + QSizeF(10, 10));
    for (auto _ : state) {
        QPainter p(&image);
        OffcutPiece::paint(p, &picture, outline, pieceFrame);
    }
}

// One frame of snow over the whole sheet at s = 1.
void snow(benchmark::State &state)
{
    const QSizeF page(600, 848);
    QImage image = canvas(page);
    double t = 760000000;
    for (auto _ : state) {
        QPainter p(&image);
        SnowPainter::paint(p, page, t);
        t += 1.0 / 30;
    }
}

// One frame of the cutting animation over a 220-point picture frame at s = 1, scissors mid-way.
void scissorsOverlay(benchmark::State &state)
{
    const std::vector<Point> outline = wobblyOutline(80);
    QImage image = canvas(pieceFrame + QSizeF(40, 40));
    double progress = 0.3;
    for (auto _ : state) {
        QPainter p(&image);
        p.translate(20, 20);
        CutOverlay::paint(p, outline, pieceFrame, progress);
        progress = progress < 0.9 ? progress + 0.001 : 0.3;
    }
}

// One sticker drawn afresh, as the export page and a resize draw it.
void sticker(benchmark::State &state, StickerKind kind)
{
    QImage image = canvas({160, 160});
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        StickerGlyph::paint(p, kind, QPointF(80, 80), double(state.range(0)));
    }
}

} // namespace

BENCHMARK_CAPTURE(sticker, teddy, StickerKind::teddy)->Arg(40)->Arg(140)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(sticker, dot, StickerKind::dotRed)->Arg(40)->Arg(140)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(snow)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(scissorsOverlay)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(paper, seyes, PaperStyle::seyes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(paper, kraft, PaperStyle::kraft)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(paper, journal, PaperStyle::journal)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(paper, sapin, PaperStyle::sapin)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(tape, scotch, TapeStyle::scotch)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(tape, candyCane, TapeStyle::candyCane)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(tape, greenDots, TapeStyle::greenDots)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(tape, gold, TapeStyle::gold)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(tape, kraft, TapeStyle::kraft)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(piece, cachedPicture, true)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(piece, firstPaint, false)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(offcut)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A whole gift as the sheet's look and the export draw it (piece over its shadow, two-line caption, tape)
// at s = 1 on a ×2 screen, its picture at the size shown: painted again as it was (a selection, its
// picture come in), turned a little more at each paint (nothing of the last one fits), and lifted.
static void BM_GiftLook(benchmark::State &state, bool turning, double lift)
{
    const QImage picture = photo().scaled((pieceFrame * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    WishItem gift;
    gift.cutPolygon = wobblyOutline(80);
    gift.width = pieceFrame.width();
    gift.imageAspect = pieceFrame.width() / pieceFrame.height();
    gift.rotation = 3;
    gift.title = QStringLiteral("Camion bleu télécommandé");
    gift.price = QStringLiteral("34,90 €");
    GiftPose pose;
    pose.shadowOpacity = 0.24 + 0.08 * lift;
    pose.shadowRadius = 2.2 + 6.8 * lift;
    pose.shadowDrop = 2 + 6 * lift;
    QImage image = canvas(QSizeF(400, 340));
    for (auto _ : state) {
        if (turning)
            gift.rotation += 0.01;
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.translate(90, 40);
        paintGift(p, gift, &picture, Qt::black, 1, pose);
    }
}
BENCHMARK_CAPTURE(BM_GiftLook, repainted, false, 0.0)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_GiftLook, turnedEachTime, true, 0.0)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_GiftLook, liftedTurnedEachTime, true, 1.0)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// A caption whose title is as long as a list allows (2 000 characters), laid out afresh each time: it
// shows two lines of it.
static void BM_CaptionLongTitle(benchmark::State &state)
{
    QString title;
    while (title.size() < 2000)
        title += QStringLiteral("Un très long nom de cadeau ");
    title.truncate(1990);
    int n = 0;
    for (auto _ : state) {
        const ItemLabel::Layout layout = ItemLabel::layout(title + QString::number(n++), QStringLiteral("34,90 €"), 1, 250);
        benchmark::DoNotOptimize(layout.size);
    }
}
BENCHMARK(BM_CaptionLongTitle)->Unit(benchmark::kMicrosecond);

// The header of a 40-character title with its greeting, message and signature, laid out and painted
// at s = 1 on a ×2 screen; and one gift's caption. Layouts are kept by (text, s), as on the sheet.
static void BM_HeaderLayoutAndPaint(benchmark::State &state)
{
    QImage image = canvas(QSizeF(600, 848));
    const QString title = QStringLiteral("Ma liste pour le Père Noël, année 2025 !");
    const QString greeting = QStringLiteral("Cher Père Noël,");
    const QString message = QStringLiteral("Cette année j'ai été très sage, enfin presque. Voici ce qui me ferait plaisir.");
    const QString signature = QStringLiteral("Léa");
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        SheetHeader::paint(p, SheetHeader::layout(title, greeting, message, 1), Qt::black);
        Signature::paint(p, Signature::layout(signature, 1), Qt::black);
    }
}
BENCHMARK(BM_HeaderLayoutAndPaint)->Unit(benchmark::kMillisecond);

static void BM_CaptionLayoutAndPaint(benchmark::State &state)
{
    QImage image = canvas(QSizeF(260, 80));
    const QString title = QStringLiteral("Camion bleu télécommandé");
    const QString price = QStringLiteral("34,90 €");
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        ItemLabel::paint(p, ItemLabel::layout(title, price, 1, 250), Qt::black);
    }
}
BENCHMARK(BM_CaptionLayoutAndPaint)->Unit(benchmark::kMicrosecond);
