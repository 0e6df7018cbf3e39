#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <functional>

namespace Renders {

// A transparent image of size points at the pixel ratio, drawn by draw with antialiasing.
inline QImage render(QSizeF size, double ratio, const std::function<void(QPainter &)> &draw)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

// The colour (not premultiplied) of the pixel under a point in points.
inline QColor at(const QImage &image, double x, double y)
{
    const double r = image.devicePixelRatio();
    return image.pixelColor(int(x * r), int(y * r));
}

// The mean colour of the n × n pixels around a point, to see past the grain.
inline QColor meanAround(const QImage &image, double x, double y, int n = 5)
{
    const double ratio = image.devicePixelRatio();
    double r = 0, g = 0, b = 0, a = 0;
    for (int dy = -n / 2; dy <= n / 2; ++dy) {
        for (int dx = -n / 2; dx <= n / 2; ++dx) {
            const QColor c = image.pixelColor(int(x * ratio) + dx, int(y * ratio) + dy);
            r += c.red();
            g += c.green();
            b += c.blue();
            a += c.alpha();
        }
    }
    const double count = double(n * n);
    return QColor(int(r / count + 0.5), int(g / count + 0.5), int(b / count + 0.5), int(a / count + 0.5));
}

// Largest difference of the three colour channels.
inline int distance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Largest difference of alpha between two images of one size, pixel by pixel.
inline int worstAlphaDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            worst = std::max(worst, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    return worst;
}

} // namespace Renders
