/*
 * Turns a gift's id into a repeatable 64-bit seed, and its cut, angle and offset into a strip
 * frame whose transform serves both drawing and the turned outline.
 */
#include "Drawing/TapePlacement.h"

#include "Drawing/CutGeometry.h"

#include <QByteArray>

#include <algorithm>

namespace TapePlacement {

std::uint64_t seed(const QUuid &id)
{
    std::uint64_t h = 0x14650FB0739D0383ULL;
    for (const char byte : id.toRfc4122()) {
        // The cast keeps bytes above 127 from being sign-extended, which would disturb the upper
        // bits of the hash.
        h ^= static_cast<std::uint8_t>(byte);
        h *= 0x100000001B3ULL;
    }
    return h ^ 0xDAA66D2C7DDF743FULL;
}

QTransform Frame::transform() const
{
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(angle);
    t.translate(-size.width() / 2, -size.height() / 2);
    return t;
}

QPainterPath Frame::outline() const
{
    QPainterPath rect;
    rect.addRect(QRectF(QPointF(), size));
    return transform().map(rect);
}

double stripWidth(double frameWidth, double s)
{
    // At s = 1 a frame 150 wide gives 63; 100 gives 42, raised to 46; 300 gives 126, cut to 92.
    return std::min(std::max(0.42 * frameWidth, 46 * s), 92 * s);
}

Frame frame(double frameWidth, double s, const CutGeometry &cut, double tapeAngle, double tapeOffset)
{
    Frame f;
    f.size = QSizeF(stripWidth(frameWidth, s), 19 * s);
    f.centre = QPointF(cut.tapeAnchor.x() + 0.25 * cut.bounds.width() * tapeOffset, cut.tapeAnchor.y() + 2 * s);
    f.angle = tapeAngle;
    return f;
}

} // namespace TapePlacement
