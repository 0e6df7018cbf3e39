// Kept layers: drawn again they give the very pixels of a fresh layer, wherever whole pixels move them.
#include "Drawing/Layer.h"
#include "Drawing/RoughRect.h"
#include "Drawing/SheetHeader.h"
#include "Renders.h"

#include <gtest/gtest.h>

namespace {

const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.28f), 0.8, QPointF(0.6, 1.1)};
const QRectF frame(20, 14, 26, 30);

void letter(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(RoughRect::path(frame, 42), QColor(240, 200, 60));
    QFont font;
    font.setPixelSize(24);
    p.setFont(font);
    p.setPen(Qt::darkRed);
    p.drawText(frame, Qt::AlignCenter, QStringLiteral("g"));
}

struct Placing {
    double ratio;
    QPointF shift; // points, before the turn
    double turn;   // degrees about the frame's centre
    double opacity;
};

QImage drawn(const Placing &c, const std::function<void(QPainter &)> &paintLayer)
{
    return Renders::render(QSizeF(80, 70), c.ratio, [&](QPainter &p) {
        p.translate(c.shift);
        p.translate(frame.center());
        p.rotate(c.turn);
        p.translate(-frame.center());
        paintLayer(p);
    });
}

TEST(LayerCache, KeptLayersMatchFreshOnesPixelForPixel)
{
    Layer::Cache cache(8 * 1024 * 1024);
    const QRectF bounds = frame.adjusted(-8, -8, 8, 8);
    // Whole-pixel moves reuse a layer; a fraction, a turn, a ratio or a clip at the edge make another.
    const Placing cases[] = {
        {2, {0, 0}, -4, 1},   {2, {3, 5}, -4, 1},    {2, {3.25, 5}, -4, 1}, {2, {10.5, 2}, -4, 0.6},
        {1, {0, 0}, 7, 1},    {1, {-2, 9}, 7, 1},    {1, {0.25, 0.75}, 7, 1},
        {1.5, {2, 2}, 0, 1},  {1.5, {4, 6}, 0, 0.3}, {2, {-30, 0}, -4, 1}, // half outside the image
    };
    for (int round = 0; round < 2; ++round) {
        for (const Placing &c : cases) {
            const QImage fresh = drawn(c, [&](QPainter &p) { Layer::paint(p, bounds, c.opacity, shadow, letter); });
            const QImage kept = drawn(c, [&](QPainter &p) {
                cache.paint(p, QByteArrayLiteral("g"), bounds, c.opacity, shadow, letter);
            });
            EXPECT_EQ(kept, fresh) << "round " << round << " ratio " << c.ratio << " at " << c.shift.x() << ","
                                   << c.shift.y() << " turned " << c.turn;
        }
    }
    EXPECT_GT(cache.bytes(), 0);
    // Another content under its own key is drawn, not the kept one.
    const Placing first = cases[0];
    const auto square = [](QPainter &p) { p.fillRect(frame, Qt::blue); };
    const QImage other = drawn(first, [&](QPainter &p) { cache.paint(p, "square", bounds, 1, shadow, square); });
    EXPECT_EQ(other, drawn(first, [&](QPainter &p) { Layer::paint(p, bounds, 1, shadow, square); }));
}

TEST(LayerCache, StaysWithinItsBudget)
{
    const qsizetype budget = 512 * 1024; // a few letters, fewer than drawn
    Layer::Cache cache(budget);
    const Placing c{2, {0, 0}, 0, 1};
    for (int i = 0; i < 40; ++i) {
        const QByteArray key = QByteArray::number(i);
        drawn(c, [&](QPainter &p) { cache.paint(p, key, frame.adjusted(-8, -8, 8, 8), 1, shadow, letter); });
        EXPECT_LE(cache.bytes(), budget);
    }
    EXPECT_GT(cache.bytes(), 0);
    // A layer larger than the whole budget is still drawn.
    Layer::Cache tiny(16);
    const QImage image = drawn(c, [&](QPainter &p) { tiny.paint(p, "g", frame, 1, std::nullopt, letter); });
    EXPECT_EQ(Renders::at(image, frame.left() + 2, frame.center().y()).alpha(), 255);
    EXPECT_EQ(tiny.bytes(), 0);
}

TEST(LayerCache, HeaderDrawnAgainIsTheSameAndTitlesDoNotMix)
{
    const QString greeting = QStringLiteral("Cher Père Noël,");
    const auto header = [&](const QString &title, QPointF at) {
        const SheetHeader::Layout h = SheetHeader::layout(title, greeting, QString(), 1);
        return Renders::render(QSizeF(640, 200), 2, [&](QPainter &p) {
            p.translate(at);
            SheetHeader::paint(p, h, Qt::black);
        });
    };
    // Same letter count, so the same frames could be mistaken for each other.
    const QString one = QStringLiteral("Ma liste 2025");
    const QString two = QStringLiteral("Ta lisse 2024");
    const QImage first = header(one, {0, 0});
    const QImage other = header(two, {0, 0});
    EXPECT_NE(first, other);
    EXPECT_EQ(header(one, {0, 0}), first);
    // Moved by whole points, the kept letters land where fresh ones would.
    const QImage moved = header(one, {7, 11});
    EXPECT_EQ(moved.copy(14, 22, 1200, 300), first.copy(0, 0, 1200, 300));
}

} // namespace
