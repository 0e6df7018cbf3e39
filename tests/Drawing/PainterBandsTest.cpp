// Large copies and fills in bands of a few rows: the pixels of one call, through a clip of many
// small places as a frame of snow leaves it, and no band taller than its rows on the device.
#include "Drawing/PainterBands.h"
#include "RecordingDevice.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every position gets its own mix of colours, so a row shifted or repeated at a band's seam
// changes the result. Alpha runs from 128 to 255: wherever it is below 255, a row drawn twice
// blends twice and shows.
QImage picture()
{
    QImage image(157, 203, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qPremultiply(qRgba((x * 7) % 256, (y * 5) % 256, (x + y) % 256, 128 + (x * y) % 128)));
    return image;
}

// Small places scattered over the target, like the flakes of a frame.
QRegion flakesClip()
{
    // The origins wrap at 220 and 260, so with 11 × 13 places the clip ends at most at 230 and
    // 272, inside the 240 × 280 target. Place 6, for example, wraps to (2, 58).
    QRegion clip;
    for (int i = 0; i < 40; ++i)
        clip += QRect((i * 37) % 220, (i * 53) % 260, 11, 13);
    return clip;
}

QImage drawn(QPointF origin, bool clipped, const std::function<void(QPainter &)> &draw)
{
    QImage target(240, 280, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(30, 60, 90));
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    // The clip is set before the translation, so it stays in target pixels while the origin moves
    // only what is drawn.
    if (clipped)
        p.setClipRegion(flakesClip());
    p.translate(origin);
    draw(p);
    p.end();
    return target;
}

TEST(PainterBands, GiveThePixelsOfOneCall)
{
    const QImage image = picture();
    const QPixmap pixmap = QPixmap::fromImage(image);
    const QColor veil = QColor::fromRgbF(0, 0, 0, 0.22f);
    const QRectF area(3.5, 2.25, 180.5, 230.7);
    // Fractional origins put the copies and the fill's edges between pixels, where a band rounded
    // on its own would part from the single call.
    for (const QPointF origin : {QPointF(0, 0), QPointF(10.5, 7.25), QPointF(3.75, 0.4)}) {
        for (const bool clipped : {false, true}) {
            EXPECT_EQ(drawn(origin, clipped, [&](QPainter &p) { PainterBands::drawImage(p, QPointF(4, 6), image); }),
                      drawn(origin, clipped, [&](QPainter &p) { p.drawImage(QPointF(4, 6), image); }))
                << origin.x() << "," << origin.y() << " clipped " << clipped;
            EXPECT_EQ(drawn(origin, clipped, [&](QPainter &p) { PainterBands::drawPixmap(p, QPointF(4, 6), pixmap); }),
                      drawn(origin, clipped, [&](QPainter &p) { p.drawPixmap(QPointF(4, 6), pixmap); }))
                << origin.x() << "," << origin.y() << " clipped " << clipped;
            EXPECT_EQ(drawn(origin, clipped, [&](QPainter &p) { PainterBands::fillRect(p, area, veil); }),
                      drawn(origin, clipped, [&](QPainter &p) { p.fillRect(area, veil); }))
                << origin.x() << "," << origin.y() << " clipped " << clipped;
        }
    }
}

TEST(PainterBands, NoBandTallerThanItsRowsWhileOnlyTranslating)
{
    const QImage image = picture();
    struct Case {
        QTransform transform;
        // Zero marks the banded case, where the number of operations is only bounded from below;
        // it is not an expected count.
        std::size_t calls; // copies and fills of one call each when the painter scales
    };
    const Case cases[] = {{QTransform::fromTranslate(5.5, 3), 0}, {QTransform::fromScale(2, 2), 1}};
    for (const Case &c : cases) {
        RecordingDevice device(QSize(600, 848));
        QPainter p(&device);
        p.setTransform(c.transform);
        PainterBands::drawImage(p, QPointF(1, 2), image);
        PainterBands::drawPixmap(p, QPointF(1, 2), QPixmap::fromImage(image));
        PainterBands::fillRect(p, QRectF(0, 0.5, 100, 203), Qt::black);
        p.end();
        if (c.calls == 1) {
            EXPECT_EQ(device.ops().size(), 3u);
            continue;
        }
        // Three draws of 203 rows each need at least 609 rows' worth of bands, whatever the band
        // height is.
        EXPECT_GE(device.ops().size(), 3u * 203 / PainterBands::rows);
        // The small allowance absorbs rounding, since the draws start at fractional heights.
        for (const PaintOp &op : device.ops())
            EXPECT_LE(op.bounds.height(), PainterBands::rows + 1e-9);
    }
}

} // namespace
