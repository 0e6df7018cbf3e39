// Flakes copied from their looks drawn once: the painter's pixels, and only copies on the device.
#include "Drawing/FlakeSprites.h"
#include "Drawing/SnowPainter.h"
#include "RecordingDevice.h"
#include "Renders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QSizeF page(300, 200);

// Largest difference of any channel, alpha included, between two images of one size.
int worstDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// A few flakes on a grey ground, the way the sheet lays them: its origin, scale and turn.
QImage flakes(double ratio, QPointF origin, double turn, double visible, bool copies)
{
    FlakeSprites sprites;
    return Renders::render(page, ratio, [&](QPainter &p) {
        p.fillRect(QRectF(QPointF(0, 0), page), QColor(120, 110, 100));
        p.translate(origin);
        p.rotate(turn);
        for (int i = 0; i < 6; ++i) {
            const SnowPainter::Flake flake = SnowPainter::flake(i, QSizeF(600, 848));
            const QPointF at(30 + 40 * i, 40 + 17 * i);
            if (copies)
                sprites.paint(p, i, flake, at, visible);
            else
                SnowPainter::paintFlake(p, flake, at, visible);
        }
    });
}

TEST(FlakeSprites, CopiesGiveThePaintersPixels)
{
    struct Case {
        double ratio;
        QPointF origin;
        double turn;
        double visible;
    };
    const Case cases[] = {
        {1, {0, 0}, 0, 1},          {1, {10.25, 3.5}, 0, 1},   {1, {0.5, 0.75}, 0, 0.45},
        {2, {1.5, 2.25}, 0, 1},     {1.5, {4, 2}, 0, 0.8},      {1, {12, 4}, 8, 1},
    };
    for (const Case &c : cases) {
        const QImage painted = flakes(c.ratio, c.origin, c.turn, c.visible, false);
        const QImage copied = flakes(c.ratio, c.origin, c.turn, c.visible, true);
        // Exact on one pixel a point; a scaled painter flattens the discs' curves a little otherwise.
        EXPECT_LE(worstDifference(painted, copied), c.ratio == 1 && c.visible == 1 ? 0 : 4)
            << c.ratio << " " << c.origin.x() << "," << c.origin.y() << " turn " << c.turn << " visible " << c.visible;
    }
}

TEST(FlakeSprites, FramesOnlyCopyPictures)
{
    // Frame after frame, wherever the flakes stand on whole points, the device gets two copies a
    // flake and no shape to fill; a turned device gets the discs themselves.
    FlakeSprites sprites;
    RecordingDevice device(QSize(600, 848));
    for (int frame = 0; frame < 3; ++frame) {
        QPainter p(&device);
        p.translate(28, 22);
        for (int i = 0; i < SnowPainter::flakeCount; ++i) {
            const SnowPainter::Flake flake = SnowPainter::flake(i, QSizeF(600, 848));
            sprites.paint(p, i, flake, SnowPainter::position(flake, QSizeF(600, 848), frame).toPoint(), 1);
        }
    }
    EXPECT_EQ(device.ofKind(PaintOp::Fill).size(), 0u);
    EXPECT_EQ(device.ofKind(PaintOp::Picture).size(), std::size_t(3 * 2 * SnowPainter::flakeCount));

    RecordingDevice turned(QSize(600, 848));
    QPainter p(&turned);
    p.rotate(10);
    sprites.paint(p, 0, SnowPainter::flake(0, QSizeF(600, 848)), QPointF(100, 100), 1);
    p.end();
    EXPECT_EQ(turned.ofKind(PaintOp::Fill).size(), 2u);
    EXPECT_EQ(turned.ofKind(PaintOp::Picture).size(), 0u);
}

} // namespace
