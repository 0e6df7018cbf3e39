/*
 * Draws snowflakes by copying small images made in device pixels. paint splits the flake's device
 * position into a whole pixel and a fraction; sprite redraws the flake's two discs through
 * discLook only if the radius, scale or fraction differs from the last use of that index. The
 * whole pixel and the fade are applied at the copy, so neither causes a redraw.
 */
#include "Drawing/FlakeSprites.h"

#include "Drawing/PainterKit.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// Places inside a pixel closer than this count as the same.
constexpr double grid = 1.0 / 256;

double onGrid(double x)
{
    // For example 0.3 becomes 77/256. Multiples of 1/256 are exact in binary, so equal places
    // compare equal in sprite. A value just under 1 may round up to 1, which still draws at the
    // right place.
    return std::round(x / grid) * grid;
}

// One disc at full visibility, its centre at `centre` from a whole device pixel, `scale` pixels a point.
FlakeSprites::Look discLook(const SnowPainter::Disc &disc, QPointF centre, double scale)
{
    const QPointF at = centre + disc.offset * scale;
    const double radius = disc.radius * scale;
    // One spare pixel on each side leaves room for soft edges. A centre at (0.5, 0.5) with radius
    // 2 gives corners at −3 and 4, a 7 × 7 image.
    const QPoint first(int(std::floor(at.x() - radius)) - 1, int(std::floor(at.y() - radius)) - 1);
    const QPoint last(int(std::ceil(at.x() + radius)) + 1, int(std::ceil(at.y() + radius)) + 1);
    QImage image(last.x() - first.x(), last.y() - first.y(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc.colour);
    painter.drawEllipse(at - QPointF(first), radius, radius);
    return {image, first};
}

} // namespace

const FlakeSprites::Sprite &FlakeSprites::sprite(int index, const SnowPainter::Flake &flake, double scale,
                                                 QPointF fraction)
{
    if (m_sprites.size() <= std::size_t(index))
        m_sprites.resize(std::size_t(index) + 1);
    Sprite &sprite = m_sprites[std::size_t(index)];
    // A new sprite has scale 0, which paint never passes, so its first use draws it. Any further
    // flake property that came to shape the discs would have to join this test.
    if (sprite.radius != flake.radius || sprite.scale != scale || sprite.fraction != fraction) {
        const std::array<SnowPainter::Disc, 2> discs = SnowPainter::discs(flake);
        for (std::size_t i = 0; i < discs.size(); ++i)
            sprite.discs[i] = discLook(discs[i], fraction, scale);
        sprite.radius = flake.radius;
        sprite.scale = scale;
        sprite.fraction = fraction;
    }
    return sprite;
}

void FlakeSprites::paint(QPainter &painter, int index, const SnowPainter::Flake &flake, QPointF at, double visible)
{
    if (!(visible > 0) || !std::isfinite(at.x()) || !std::isfinite(at.y()) || index < 0)
        return;
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    if (device.type() > QTransform::TxScale || scale != device.m22() || !(scale > 0)) {
        SnowPainter::paintFlake(painter, flake, at, visible);
        return;
    }
    const QPointF centre = device.map(at);
    // floor keeps the fraction non-negative left of the origin too: −0.25 gives pixel −1 and
    // fraction 0.75.
    const QPoint pixel(int(std::floor(centre.x())), int(std::floor(centre.y())));
    const QPointF fraction(onGrid(centre.x() - pixel.x()), onGrid(centre.y() - pixel.y()));
    const Sprite &drawn = sprite(index, flake, scale, fraction);
    PainterKit::Saved saved(painter);
    // Undoing the full device transform ahead of the world transform cancels any view or device
    // scaling as well.
    painter.setWorldTransform(device.inverted() * painter.worldTransform()); // device pixels
    painter.setOpacity(painter.opacity() * visible);
    for (const Look &look : drawn.discs)
        painter.drawImage(pixel + look.origin, look.image);
}
