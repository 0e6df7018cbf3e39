// The sheet of paper as a reader sees it: probes on offscreen renders, and the fast drawing paths
// checked against the plain ones they stand for.
#include "Drawing/PainterKit.h"
#include "Drawing/PaperLook.h"
#include "Drawing/PaperPainter.h"
#include "Drawing/PaperSwatch.h"
#include "Renders.h"
#include "Support/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr QSizeF page{600, 848};

QColor rgba(int r, int g, int b, double a)
{
    return QColor::fromRgbF(r / 255.f, g / 255.f, b / 255.f, float(a));
}

TEST(PaperPainter, RenderShowsHolesCutCornerAndPaper)
{
    for (PaperStyle style : allPaperStyles()) {
        const QImage image = Renders::render(page, 1, [&](QPainter &p) { PaperPainter::paint(p, style, page, 30); });
        EXPECT_EQ(Renders::at(image, 596, 845).alpha(), 0) << toString(style).toStdString();
        EXPECT_EQ(Renders::at(image, 583, 842).alpha(), 0) << "inside the cut, near its diagonal";
        EXPECT_EQ(Renders::at(image, 300, 400).alpha(), 255);
        EXPECT_EQ(Renders::at(image, 1, 1).alpha(), 255);
        const QPointF hole = PaperPainter::holeCenters(page)[0];
        EXPECT_EQ(Renders::at(image, hole.x(), hole.y()).alpha(), style == PaperStyle::seyes ? 0 : 255);
    }
}

TEST(PaperPainter, BaseColourShowsWherePatternIsAbsent)
{
    // Spots clear of each pattern; only the faint grain and sheen lie over the base there.
    struct Case {
        PaperStyle style;
        QPointF spot;
    };
    const Case cases[] = {
        {PaperStyle::seyes, QPointF(300, 20)},
        {PaperStyle::journal, QPointF(300, 10)},
        // Half way out from the sheen's centre, where it neither lightens nor darkens the dark paper.
        {PaperStyle::sapin, QPointF(264, 624)},
        {PaperStyle::kraft, QPointF(250, 300)},
    };
    for (const Case &c : cases) {
        const QImage image = Renders::render(page, 1, [&](QPainter &p) { PaperPainter::paint(p, c.style, page, 0); });
        const QColor seen = Renders::meanAround(image, c.spot.x(), c.spot.y(), 3);
        EXPECT_LE(Renders::distance(seen, PaperLook::baseColor(c.style).toQColor()), 16)
            << toString(c.style).toStdString() << " shows " << seen.name().toStdString();
    }
}

TEST(PaperPainter, GiftWrapStampsMatchOnePathFill)
{
    // On a raster device the stars and dots are stamped; the result is the one-path fill's, to within
    // a quarter pixel of antialiasing.
    const double u = 0.731;
    const QSizeF size = page * u;
    const QImage stamped = Renders::render(size, 2, [&](QPainter &p) { PaperPainter::drawGiftWrap(p, size, u); });
    const QImage filled = Renders::render(size, 2, [&](QPainter &p) {
        QPainterPath stars;
        QPainterPath dots;
        stars.setFillRule(Qt::WindingFill);
        for (const QPointF &c : PaperPainter::giftWrapCentres(size, u)) {
            stars.addPath(PaperPainter::star(c, 6.5 * u));
            dots.addEllipse(c + QPointF(23 * u, 13.8 * u), 1.4 * u, 1.4 * u);
        }
        p.fillPath(stars, rgba(232, 193, 90, 0.55));
        p.fillPath(dots, QColor::fromRgbF(1, 1, 1, 0.3f));
    });
    double total = 0;
    int worst = 0;
    for (int y = 0; y < stamped.height(); ++y) {
        for (int x = 0; x < stamped.width(); ++x) {
            const int d = std::abs(qAlpha(stamped.pixel(x, y)) - qAlpha(filled.pixel(x, y)));
            total += d;
            worst = std::max(worst, d);
        }
    }
    EXPECT_LT(total / (stamped.width() * stamped.height()), 0.3);
    EXPECT_LE(worst, 64);
    // A star's centre is its colour exactly.
    const QPointF c = PaperPainter::giftWrapCentres(size, u)[30];
    EXPECT_EQ(Renders::at(stamped, c.x(), c.y()), Renders::at(filled, c.x(), c.y()));
}

TEST(PaperPainter, GrainDarkensAsAMultiplyWould)
{
    // The grain is put down as a shade in normal mode; on the opaque sheet that must equal Qt's
    // multiply of the grey grain at the style's opacity.
    for (PaperStyle style : allPaperStyles()) {
        for (double ratio : {1.0, 2.0}) {
            const QSizeF size(300, 212);
            const double u = 0.5;
            const QColor base = PaperLook::baseColor(style).toQColor();
            const QImage shaded = Renders::render(size, ratio, [&](QPainter &p) {
                p.fillRect(QRectF(QPointF(), size), base);
                PaperPainter::drawGrain(p, style, size, u);
            });
            const QImage multiplied = Renders::render(size, ratio, [&](QPainter &p) {
                p.fillRect(QRectF(QPointF(), size), base);
                p.setOpacity(PaperLook::grainOpacity(style));
                p.setCompositionMode(QPainter::CompositionMode_Multiply);
                PainterKit::fillTiled(p, QRectF(QPointF(), size), PainterKit::grainTile(), std::max(0.3, 0.55 * u));
            });
            int worst = 0;
            for (int y = 0; y < shaded.height(); y += 3)
                for (int x = 0; x < shaded.width(); x += 3)
                    worst = std::max(worst, Renders::distance(shaded.pixelColor(x, y), multiplied.pixelColor(x, y)));
            EXPECT_LE(worst, 2) << toString(style).toStdString() << " ×" << ratio;
            EXPECT_EQ(shaded.pixelColor(10, 10).alpha(), 255);
        }
    }
}

TEST(PaperPainter, ColumnRulesMatchRectangleFills)
{
    // Vertical rules go down as a one-row texture on raster devices: the same pixels as the plain
    // rectangle fill, at any scale and offset.
    for (double ratio : {1.0, 2.0, 3.0}) {
        for (double offset : {0.0, 0.37}) {
            const std::vector<QRectF> columns{QRectF(10.3, 5, 0.48, 40), QRectF(33.16, 5, 0.48, 40), QRectF(50, 5, 1.4, 40)};
            const QColor colour = rgba(184, 178, 227, 0.6);
            auto draw = [&](bool asColumns) {
                return Renders::render(QSizeF(64, 50), ratio, [&](QPainter &p) {
                    p.translate(offset, offset);
                    asColumns ? PainterKit::fillColumns(p, columns, colour) : PainterKit::fillRects(p, columns, colour);
                });
            };
            const QImage a = draw(true);
            const QImage b = draw(false);
            const int worst = Renders::worstAlphaDifference(a, b);
            EXPECT_LE(worst, 3) << "×" << ratio << " offset " << offset;
        }
    }
}

TEST(PaperPainter, OutlinePiecesMatchTheStroke)
{
    // The outline goes down as its sides and the stroke round the cut; it must show what one
    // stroke of the whole outline shows, corners and joins included.
    for (double fold : {0.0, 30.0}) {
        for (double ratio : {1.0, 2.0}) {
            const QSizeF size(200, 150);
            auto draw = [&](bool pieces) {
                return Renders::render(size + QSizeF(4, 4), ratio, [&](QPainter &p) {
                    p.translate(2, 2);
                    if (pieces)
                        PaperPainter::strokeOutline(p, size, fold);
                    else
                        p.strokePath(PaperPainter::outlinePath(size, fold), PainterKit::pen(QColor::fromRgbF(0, 0, 0, 0.1f), 0.7));
                });
            };
            const QImage a = draw(true);
            const QImage b = draw(false);
            const int worst = Renders::worstAlphaDifference(a, b);
            EXPECT_LE(worst, 3) << "fold " << fold << " ×" << ratio;
            EXPECT_GT(Renders::at(a, 2 + 100, 2).alpha(), 5); // the top side is there
        }
    }
}

TEST(PaperSwatch, SelectedTileGrowsWithARedBorder)
{
    // The tile at (10, 10): selected, it grows by 1.06 about its centre and wears a 2.5 red border.
    auto tile = [](bool selected) {
        return Renders::render(QSizeF(70, 86), 2, [&](QPainter &p) {
            p.translate(10, 10);
            PaperSwatch::paintTile(p, PaperStyle::kraft, selected, selected ? PaperSwatch::selectedScale : 1);
        });
    };
    const QImage selected = tile(true);
    const QImage plain = tile(false);
    const QColor red = Color::festiveRed.toQColor();
    EXPECT_LE(Renders::distance(Renders::at(selected, 35, 9), red), 12);  // beyond the plain tile's top
    EXPECT_LE(Renders::distance(Renders::at(selected, 35, 10), red), 12);  // the border, 2.65 wide once grown
    EXPECT_LT(Renders::at(plain, 35, 9).alpha(), 60);                      // only a faint shadow there
    EXPECT_LE(Renders::distance(Renders::meanAround(plain, 35, 14), PaperLook::baseColor(PaperStyle::kraft).toQColor()), 24);
    // Rounded corners: the very corner of the plain tile is not paper.
    EXPECT_LT(Renders::at(plain, 10.1, 10.1).alpha(), 128);
    // The shadow falls below: under the plain tile's bottom edge, a little dark.
    const QColor below = Renders::at(plain, 35, 76.6);
    EXPECT_GT(below.alpha(), 0);
    EXPECT_LT(below.alpha(), 80);
}

} // namespace
