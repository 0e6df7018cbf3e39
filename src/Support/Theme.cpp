/*
 * Converts theme colours to QColor at the moment of painting and supplies the grain image. The
 * grain is built on the first call to image() from a constant seed, then the same image is
 * returned by reference.
 */
#include "Support/Theme.h"

#include "Support/SeededRandom.h"

#include <algorithm>
#include <cstdint>

QColor ThemeColor::toQColor() const
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(opacity));
}

QColor ThemeColor::toQColor(double opacityFactor) const
{
    // The factor multiplies the colour's own opacity: 0.5 on a colour at 0.5 gives 0.25.
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(opacity * opacityFactor));
}

namespace {

constexpr int grainSide = 128;

QImage makeGrain()
{
    QImage grain(grainSide, grainSide, QImage::Format_Grayscale8);
    // QImage is null when its memory cannot be allocated; a transparent pixel then lets callers
    // paint without a check.
    if (grain.isNull()) {
        QImage empty(1, 1, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }
    // Filled in buffer order, row after row, one draw per byte.
    SeededRandom random(7);
    for (int y = 0; y < grainSide; ++y) {
        std::uint8_t *row = grain.scanLine(y);
        for (int x = 0; x < grainSide; ++x) {
            const double u = random.unit();
            // Spreads the draw around mid grey: 0 gives 18, 0.5 gives 128 and 1 gives 238.
            const double v = std::clamp((2 * u - 1) * 110 + 128, 0.0, 255.0);
            row[x] = static_cast<std::uint8_t>(v);
        }
    }
    return grain;
}

} // namespace

const QImage &NoiseTexture::image()
{
    static const QImage grain = makeGrain();
    return grain;
}
