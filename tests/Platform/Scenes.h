/*
 * Draws artificial pictures whose subject is known exactly, and scores masks against it. make()
 * fills one outline twice, white on black for the truth and in colour over a background for the
 * picture, so the two line up by construction; the opaque kinds then go through noise and JPEG
 * compression. busy() draws pictures without a subject. The last two functions compare a mask with
 * a truth image and measure how much of the frame the subject takes. Random choices come from
 * seeded generators, so equal arguments repeat the same drawing.
 */
#pragma once

// Generated photographs of a toy with their ground truth, for the masker's tests and benchmarks.

#include "Support/SeededRandom.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Scenes {

// plain: light paper; textured: wooden planks; gingham: a checked tablecloth, no colour dominating its
// border.
enum class Background { plain, textured, gingham, transparent };

// Both images have the same size, and a pixel in one describes the same pixel in the other.
struct Scene {
    QImage picture;
    QImage truth; // Format_Grayscale8, 255 on the subject
};

// A toy car: body, cabin and two wheels, in a w × h frame, centred at (cx, cy) with the given width.
inline QPainterPath toy(double cx, double cy, double width)
{
    // All measures are multiples of a tenth of the width, so the shape scales as a whole. At width
    // 450, u is 45: the body is 450 × 126, and the car reaches 153 above the centre and 137.25
    // below it.
    const double u = width / 10;
    QPainterPath body;
    body.addRoundedRect(QRectF(cx - 5 * u, cy - 1.2 * u, 10 * u, 2.8 * u), 0.8 * u, 0.8 * u);
    QPainterPath cabin;
    // The cabin's foot lies 0.1 u below the body's top edge; the overlap lets the two join without
    // a gap.
    cabin.moveTo(cx - 3 * u, cy - 1.1 * u);
    cabin.lineTo(cx - 1.8 * u, cy - 3.4 * u);
    cabin.lineTo(cx + 1.9 * u, cy - 3.4 * u);
    cabin.lineTo(cx + 3.2 * u, cy - 1.1 * u);
    cabin.closeSubpath();
    QPainterPath wheels;
    wheels.addEllipse(QPointF(cx - 2.9 * u, cy + 1.7 * u), 1.35 * u, 1.35 * u);
    wheels.addEllipse(QPointF(cx + 2.9 * u, cy + 1.7 * u), 1.35 * u, 1.35 * u);
    // Uniting matters: as plain overlapping subpaths under the default odd-even fill, the places
    // where wheels and cabin cover the body would become holes.
    return body.united(cabin).united(wheels).simplified();
}

// Windows, wheels and lamp repeat the proportions of toy() and stay inside its outline. A detail
// reaching beyond it would show in the picture but not in the truth, so the two functions have to
// change together.
inline void paintToy(QPainter &p, double cx, double cy, double width)
{
    const double u = width / 10;
    QLinearGradient red(0, cy - 3.4 * u, 0, cy + 1.6 * u);
    red.setColorAt(0, QColor(228, 62, 52));
    red.setColorAt(1, QColor(150, 24, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawPath(toy(cx, cy, width));
    p.setBrush(QColor(120, 190, 230)); // windows
    p.drawRect(QRectF(cx - 1.6 * u, cy - 3.0 * u, 1.5 * u, 1.6 * u));
    p.drawRect(QRectF(cx + 0.2 * u, cy - 3.0 * u, 1.5 * u, 1.6 * u));
    for (double side : {-2.9, 2.9}) {
        QRadialGradient tyre(QPointF(cx + side * u, cy + 1.7 * u), 1.35 * u);
        tyre.setColorAt(0, QColor(70, 70, 80));
        tyre.setColorAt(0.45, QColor(200, 200, 205));
        // Close to the stop before it, so light metal turns into dark rubber within 0.05 of the
        // radius, a visible rim instead of a blur.
        tyre.setColorAt(0.5, QColor(28, 28, 34));
        tyre.setColorAt(1, QColor(18, 18, 22));
        p.setBrush(tyre);
        p.drawEllipse(QPointF(cx + side * u, cy + 1.7 * u), 1.35 * u, 1.35 * u);
    }
    p.setBrush(QColor(250, 214, 60)); // lamp
    p.drawEllipse(QPointF(cx + 4.4 * u, cy - 0.3 * u), 0.35 * u, 0.3 * u);
}

// Changes the image in place and reads each row as QRgb, so it needs a 32-bit format such as
// RGB32. Alpha comes out opaque.
inline void addNoise(QImage &image, int amplitude, std::uint64_t seed)
{
    SeededRandom rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One draw serves all three channels, which shifts the brightness of a pixel and
            // leaves its tint nearly alone.
            const int n = static_cast<int>(rng.uniform(-amplitude, amplitude + 1));
            const QRgb c = row[x];
            // Without the clamp a channel would wrap: 253 + 4 would become 1 instead of 255.
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                          std::clamp(qBlue(c) + n, 0, 255));
        }
    }
}

// Encodes and decodes in memory to leave real compression traces. Without Qt's JPEG support the
// result is a null image.
inline QImage throughJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return QImage::fromData(bytes, "jpeg");
}

// The toy, 45 % of the width unless told, a little below the centre; photographed (noise, JPEG)
// unless transparent.
inline Scene make(Background background, int w, int h, std::uint64_t seed = 1, double toyShare = 0.45)
{
    // For a 1000 × 800 frame and the default share the toy is centred at (500, 440) and 450 wide.
    const double cx = w * 0.5;
    const double cy = h * 0.55;
    const double width = w * toyShare;

    Scene scene;
    scene.truth = QImage(w, h, QImage::Format_Grayscale8);
    scene.truth.fill(0);
    {
        QPainter p(&scene.truth);
        // Without smoothing the truth holds only 0 and 255, with no grey rim to interpret.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(toy(cx, cy, width));
    }

    // Returns before the noise and JPEG steps: both would lose the alpha channel that this kind
    // exists for.
    if (background == Background::transparent) {
        scene.picture = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        scene.picture.fill(Qt::transparent);
        QPainter p(&scene.picture);
        p.setRenderHint(QPainter::Antialiasing);
        paintToy(p, cx, cy, width);
        return scene;
    }

    // The pixels start undefined, so each background first covers the whole frame.
    QImage photo(w, h, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        if (background == Background::plain) {
            QLinearGradient paper(0, 0, 0, h);
            paper.setColorAt(0, QColor(246, 245, 241));
            paper.setColorAt(1, QColor(232, 230, 224));
            p.fillRect(photo.rect(), paper);
            // Soft shadow under the wheels.
            QRadialGradient shadow(QPointF(cx, cy + width * 0.3), width * 0.6);
            shadow.setColorAt(0, QColor(0, 0, 0, 60));
            shadow.setColorAt(1, QColor(0, 0, 0, 0));
            p.save();
            // Moves the shadow's centre to the origin, squashes, and moves it back; Qt applies the
            // last call first. At width 450 the round gradient of radius 270 becomes an ellipse
            // only 48.6 high from its centre.
            p.translate(cx, cy + width * 0.3);
            p.scale(1, 0.18);
            p.translate(-cx, -(cy + width * 0.3));
            p.fillRect(photo.rect(), shadow);
            p.restore();
        } else if (background == Background::gingham) {
            p.fillRect(photo.rect(), QColor(242, 240, 232));
            // A 900-pixel frame gives checks of 50, one stripe every 100. The minimum keeps tiny
            // frames from getting stripes too thin to see.
            const double check = std::max(4.0, w / 18.0);
            // The colour is translucent, so crossing stripes add up to a third, darker shade, as
            // in woven cloth.
            for (double x = 0; x < w; x += 2 * check)
                p.fillRect(QRectF(x, 0, check, h), QColor(60, 130, 80, 150));
            for (double y = 0; y < h; y += 2 * check)
                p.fillRect(QRectF(0, y, w, check), QColor(60, 130, 80, 150));
        } else {
            // Wooden planks with grain and knots.
            SeededRandom rng(seed * 31 + 7);
            // The minimum also keeps the loop moving when h is below 7 and the division gives 0. A
            // height of 800 gives planks of 114 and an eighth one cut to 2 pixels.
            const int plank = std::max(8, h / 7);
            for (int y0 = 0; y0 < h; y0 += plank) {
                const QColor base(static_cast<int>(rng.uniform(150, 190)),
                                  static_cast<int>(rng.uniform(105, 135)),
                                  static_cast<int>(rng.uniform(65, 90)));
                p.fillRect(QRect(0, y0, w, plank), base);
                const int lines = std::max(4, plank / 3);
                for (int i = 0; i < lines; ++i) {
                    const double y = y0 + rng.uniform(0, plank);
                    p.setPen(QPen(base.darker(static_cast<int>(rng.uniform(112, 135))),
                                  rng.uniform(0.6, 2.2) * w / 1000));
                    QPainterPath grain;
                    grain.moveTo(0, y);
                    // The sine's argument runs from 0 to 10 across the frame at any width, about
                    // one and a half waves; adding i shifts each line against its neighbour.
                    for (int x = 0; x <= w; x += std::max(4, w / 40))
                        grain.lineTo(x, y + std::sin(x * 0.01 * 1000.0 / w + i) * plank * 0.08);
                    p.drawPath(grain);
                }
                p.setPen(QPen(base.darker(170), std::max(1.0, w / 600.0)));
                p.drawLine(QPointF(0, y0), QPointF(w, y0));
            }
            // Otherwise the knots would be outlined with the pen of the last plank edge.
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 5; ++i) {
                p.setBrush(QColor(95, 60, 35));
                p.drawEllipse(QPointF(rng.uniform(0, w), rng.uniform(0, h)), w * 0.012, h * 0.008);
            }
        }
        // Painted last, so no background detail covers the subject and the truth holds for every
        // background.
        paintToy(p, cx, cy, width);
    }
    // The planks draw from seed * 31 + 7, which is 38 for seed 1, so grain and noise do not follow
    // the same sequence.
    addNoise(photo, 4, seed);
    // The decoder chooses its own pixel format; converting gives callers the same one for each
    // photographed background.
    scene.picture = throughJpeg(photo, 88).convertToFormat(QImage::Format_RGB32);
    return scene;
}

// A busy picture with no subject, side × side: coloured noise, confetti of every colour, or a hedge of
// leaves.
enum class Busy { noise, confetti, leaves };

inline QImage busy(Busy kind, int side = 512)
{
    // Each kind has its own fixed seed, 11, 12 or 13, so its picture changes only with the side.
    SeededRandom rng(11 + static_cast<std::uint64_t>(kind));
    auto in = [&](double lo, double hi) { return rng.uniform(lo, hi); };
    QImage picture(side, side, QImage::Format_RGB32);
    if (kind == Busy::noise) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                picture.setPixel(x, y, qRgb(int(in(0, 256)), int(in(0, 256)), int(in(0, 256))));
        return picture;
    }
    picture.fill(kind == Busy::confetti ? QColor(120, 110, 100) : QColor(30, 60, 25));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Shapes are measured on a 512 grid and their number is fixed, so a side of 1024 shows the
    // same composition twice as large. The noise above is drawn per pixel and does not scale.
    const double k = side / 512.0;
    for (int i = 0; i < (kind == Busy::confetti ? 400 : 600); ++i) {
        if (kind == Busy::confetti) {
            p.setBrush(QColor::fromHsv(int(in(0, 360)), int(in(60, 256)), int(in(60, 256))));
            // Starting at -30 lets shapes cross the left and top edges too.
            const QRectF r(in(-30, 512) * k, in(-30, 512) * k, in(8, 60) * k, in(8, 60) * k);
            if (i % 2)
                p.drawEllipse(r);
            else
                p.drawRect(r);
        } else {
            p.setBrush(QColor::fromHsv(int(in(70, 130)), int(in(80, 230)), int(in(40, 230))));
            p.save();
            // Applied outside the scaling, hence the range up to side and not 512; the leaf's own
            // measures below are scaled by k.
            p.translate(in(0, side), in(0, side));
            p.rotate(in(0, 180));
            p.scale(k, k);
            p.drawEllipse(QRectF(-in(10, 40), -in(5, 15), in(20, 80), in(10, 30)));
            p.restore();
        }
    }
    return picture;
}

// Intersection over union of a mask (any resolution, non-zero inside) with the truth, at the mask's size.
inline double intersectionOverUnion(const std::vector<std::uint8_t> &mask, int mw, int mh,
                                    const QImage &truth)
{
    // The truth follows the mask's size, stretched if the proportions differ, so the mask itself
    // is never resampled.
    const QImage t = truth.scaled(mw, mh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long both = 0;
    long either = 0;
    for (int y = 0; y < mh; ++y) {
        const uchar *row = t.constScanLine(y);
        for (int x = 0; x < mw; ++x) {
            // The mask is row by row without padding and must hold at least mw × mh values.
            const bool a =
                mask[static_cast<size_t>(y) * static_cast<size_t>(mw) + static_cast<size_t>(x)] != 0;
            const bool b = row[x] >= 128;
            both += a && b;
            either += a || b;
        }
    }
    // With 300 pixels in both and 400 in either the score is 0.75. Two empty shapes score 0, not
    // 1, which also avoids dividing by zero.
    return either ? static_cast<double>(both) / static_cast<double>(either) : 0.0;
}

// Reads one byte per pixel, so it expects the Grayscale8 truth of make(), and an image that is not
// empty.
inline double truthShare(const QImage &truth)
{
    long inside = 0;
    for (int y = 0; y < truth.height(); ++y) {
        const uchar *row = truth.constScanLine(y);
        for (int x = 0; x < truth.width(); ++x)
            inside += row[x] >= 128;
    }
    // The width becomes a double before the product, so a large frame cannot overflow int.
    return static_cast<double>(inside) / (static_cast<double>(truth.width()) * truth.height());
}

} // namespace Scenes
