/*
 * Paints falling snow as a function of time, with no state kept between frames. A flake's number
 * seeds its speed, size and path; the time then gives its position, and its height on the canvas
 * gives its visibility. Each flake is two discs, which can also be painted singly at a position
 * the caller chooses.
 */
#include "Drawing/SnowPainter.h"

#include "Drawing/PainterKit.h"
#include "Support/SeededRandom.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace SnowPainter {

namespace {

const QColor haloColour(110, 134, 168);
const QColor flakeColour(244, 249, 255);

// Sets only the brush, so the caller must have switched the pen off or the discs gain outlines.
// Visibility scales each disc's own alpha: at 0.5 the halo's 0.22 becomes 0.11.
void paintDiscs(QPainter &painter, const Flake &f, QPointF at, double visible)
{
    for (Disc disc : discs(f)) {
        disc.colour.setAlphaF(disc.colour.alphaF() * float(visible));
        painter.setBrush(disc.colour);
        painter.drawEllipse(at + disc.offset, disc.radius, disc.radius);
    }
}

} // namespace

Flake flake(int i, QSizeF size)
{
    const double W = size.width();
    const double u = W / 600;
    // Motion shrinks with the width but the radius stops shrinking at 0.6. At width 300, u is 0.5
    // and radii still run from 0.78 to 2.04.
    const double m = std::max(0.6, u);
    SeededRandom random(std::uint64_t(i) * 7919 + 1);
    Flake f;
    // The draws must keep this order, or the flakes of a given number change.
    f.speed = (14 + 18 * random.unit()) * u;
    f.radius = (1.3 + (3.4 - 1.3) * random.unit()) * m;
    f.x0 = random.unit() * W;
    f.phase = random.unit();
    f.sway = (6 + 12 * random.unit()) * u;
    f.swaySpeed = 0.3 + 0.5 * random.unit();
    return f;
}

QPointF position(const Flake &f, QSizeF size, double t)
{
    const double L = size.height() + 30;
    // The path is 30 longer than the canvas, so a flake wraps from 15 below the bottom to 15 above
    // the top. With height 800, speed 20, phase 0.5 and t = 30, 1015 wraps to 185 and y is 170.
    const double y = std::fmod(f.speed * t + L * f.phase, L) - 15;
    const double x = f.x0 + f.sway * std::sin(6.28 * f.phase + f.swaySpeed * t);
    return {x, y};
}

double fade(double y, double height)
{
    // Full until 80 above the bottom edge and 0 at it, so the wrap below the edge is not seen.
    // With height 800, y = 760 gives 0.5.
    return std::clamp((height - y) / 80, 0.0, 1.0);
}

void paint(QPainter &painter, QSizeF size, double t)
{
    if (!PainterKit::drawable(size) || !std::isfinite(t))
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < flakeCount; ++i) {
        const Flake f = flake(i, size);
        const QPointF at = position(f, size, t);
        const double visible = fade(at.y(), size.height());
        if (!(visible > 0))
            continue; // fully transparent: nothing to blend
        paintDiscs(painter, f, at, visible);
    }
}

void paintFlake(QPainter &painter, const Flake &flake, QPointF at, double visible)
{
    if (!(visible > 0) || !std::isfinite(at.x()) || !std::isfinite(at.y()))
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintDiscs(painter, flake, at, visible);
}

QRectF flakeBounds(const Flake &flake, QPointF at)
{
    const double reach = flake.radius + 0.9 + 1; // the halo and a pixel of antialiasing
    // The extra 0.6 in height covers the lowered halo. A radius of 2 gives a box 7.8 wide and 8.4
    // high.
    return QRectF(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach + 0.6);
}

std::array<Disc, 2> discs(const Flake &flake)
{
    QColor halo = haloColour;
    halo.setAlphaF(0.22f);
    QColor white = flakeColour;
    white.setAlphaF(0.95f);
    // The halo, slightly lower, then the flake.
    return {Disc{QPointF(0, 0.6), flake.radius + 0.9, halo}, Disc{QPointF(0, 0), flake.radius, white}};
}

} // namespace SnowPainter

namespace SnowSchedule {

bool paused(bool reduceMotion, bool allowsMotion)
{
    // Snow runs only when motion is allowed and no reduction is asked for; either condition alone
    // pauses it.
    return reduceMotion || !allowsMotion;
}

double interval(bool windowActive)
{
    // An inactive window waits twice as long between steps, halving the drawing work.
    return windowActive ? 1.0 / 30 : 1.0 / 15;
}

} // namespace SnowSchedule
