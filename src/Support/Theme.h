#pragma once

#include <QColor>
#include <QImage>
#include <QLatin1StringView>

// An sRGB colour kept in double precision; painters build the QColor when they draw.
struct ThemeColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    QColor toQColor() const;
    // The same colour at another opacity.
    QColor toQColor(double opacityFactor) const;

    bool operator==(const ThemeColor &) const = default;
};

namespace Color {
inline constexpr ThemeColor festiveRed{200.0 / 255.0, 16.0 / 255.0, 46.0 / 255.0, 1};
inline constexpr ThemeColor festiveGreen{30.0 / 255.0, 86.0 / 255.0, 49.0 / 255.0, 1};
inline constexpr ThemeColor magazinePaper{251.0 / 255.0, 248.0 / 255.0, 241.0 / 255.0, 1};
} // namespace Color

namespace Sheet {
// Name of the coordinate space in which gestures on the sheet are measured.
inline constexpr QLatin1StringView space{"feuille"};
} // namespace Sheet

namespace NoiseTexture {
// 128 x 128 grey grain, built once and shared; a 1 x 1 empty image when it cannot be made.
const QImage &image();
} // namespace NoiseTexture
