// The shadow and the white edge made from a piece's outline and kept: the same pixels as the piece's own
// alpha blurred in a layer (within a few levels, the shadow being made at a lower resolution), and a
// piece painted again under the same transform draws exactly what it drew.
#include "Drawing/CutOutline.h"
#include "Drawing/CutoutPiece.h"
#include "Drawing/GiftPainter.h"
#include "Drawing/Layer.h"
#include "Renders.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSizeF frame{200, 150};

std::vector<Point> wobbly()
{
    std::vector<Point> points;
    for (int i = 0; i < 60; ++i) {
        const double a = 2 * M_PI * i / 60;
        const double r = 0.42 + 0.05 * std::sin(5 * a);
        points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return points;
}

QImage picture()
{
    QImage image(300, 225, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 90, 200));
    return image;
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

struct Case {
    const char *what;
    double ratio;
    double s;
    double turn;  // degrees
    double shift; // a fraction of a point, so that the piece lies between pixels
    double radius, drop, opacity;
};

// The piece over its shadow, on a light paper, as the gift painter draws it now, or as a layer blurring
// the painted piece's alpha did before.
QImage paintedPiece(const Case &c, bool asLayer)
{
    const std::vector<Point> points = wobbly();
    const QImage ground = picture();
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, float(c.opacity)), c.radius * c.s,
                               QPointF(0.6 * c.s, c.drop * c.s)};
    const QSizeF size = frame * c.s;
    return Renders::render(QSizeF(320, 280) * c.s, c.ratio, [&](QPainter &p) {
        p.fillRect(QRectF(QPointF(), QSizeF(320, 280) * c.s), QColor(245, 240, 230));
        p.translate(QPointF(60, 60) * c.s + QPointF(c.shift, c.shift));
        p.rotate(c.turn);
        if (asLayer) {
            Layer::paint(p, QRectF(QPointF(), size), 1, shadow, [&](QPainter &inner) {
                CutoutPiece::paint(inner, &ground, points, size, c.s, 1);
            });
            return;
        }
        CutOutline::paintShadow(p, points, size, c.s, 1, shadow);
        CutoutPiece::paint(p, &ground, points, size, c.s, 1);
    });
}

} // namespace

TEST(CutOutline, ShadowAndEdgeMatchTheBlurredPieceAndRepaintAlike)
{
    const Case cases[] = {
        {"at rest", 1, 1, 0, 0, 2.2, 2, 0.24},
        {"at rest on a ×2 screen, turned", 2, 1, 7, 0.3, 2.2, 2, 0.24},
        {"lifted", 1, 1, -4, 0.6, 9, 8, 0.32},
        {"small sheet", 1, 0.5, 12, 0.25, 2.2, 2, 0.24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QImage before = paintedPiece(c, true);
        const QImage now = paintedPiece(c, false);
        ASSERT_EQ(before.size(), now.size());
        EXPECT_LE(largestDifference(before, now), 12);
        // Painted again from what was kept: the very same pixels.
        EXPECT_EQ(paintedPiece(c, false), now);
    }
}

TEST(CutOutline, ThePieceCastsItsShadowDownAndKeepsWhatItMade)
{
    const Case rest{"at rest", 1, 1, 0, 0, 2.2, 2, 0.24};
    const QImage image = paintedPiece(rest, false);
    // Below the piece's lowest point the paper is darkened; above its highest point it is not.
    const QColor paper(245, 240, 230);
    const QColor below = Renders::at(image, 60 + 100, 60 + 150 * (0.5 + 0.42 + 0.05 * std::sin(5 * M_PI / 2)) + 2);
    const QColor above = Renders::at(image, 60 + 100, 60 + 150 * 0.03);
    EXPECT_LT(below.lightness(), paper.lightness() - 10) << below.name().toStdString();
    EXPECT_EQ(above, paper) << above.name().toStdString();
    const qsizetype kept = CutOutline::keptBytes();
    EXPECT_GT(kept, 0);
    paintedPiece(rest, false);
    EXPECT_EQ(CutOutline::keptBytes(), kept) << "painted again, nothing more is made";
}

// A piece that moves (another turn at each frame) asks for nothing to be kept, and draws the same.
TEST(CutOutline, APieceThatMovesKeepsNothing)
{
    const std::vector<Point> points = wobbly();
    const QImage ground = picture();
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.24f), 2.2, QPointF(0.6, 2)};
    const auto draw = [&](double turn, bool keep) {
        return Renders::render(QSizeF(320, 280), 1, [&](QPainter &p) {
            p.translate(60, 60);
            p.rotate(turn);
            CutOutline::paintShadow(p, points, frame, 1, 1, shadow, keep);
            CutoutPiece::paint(p, &ground, points, frame, 1, 1, keep);
        });
    };
    const qsizetype before = CutOutline::keptBytes();
    const QImage moving = draw(17.25, false);
    EXPECT_EQ(CutOutline::keptBytes(), before);
    EXPECT_EQ(draw(17.25, true), moving);
    EXPECT_GT(CutOutline::keptBytes(), before);
}
