/*
 * Draws an item through an image of its device pixels, made when needed and copied afterwards.
 * paint compares the painter's transform and the sheet scale with those of the kept image, then
 * copies it, stretches it or has make draw it again. A change in bounds or in what draw shows is
 * not noticed here, so forget must be called first.
 */
#include "Drawing/KeptLook.h"

#include "Drawing/PainterBands.h"
#include "Drawing/PainterKit.h"

#include <QPainter>

#include <cmath>

namespace {

// Larger looks are painted directly: a kept image that size would cost more than it saves.
constexpr qint64 largestPixels = 4096LL * 4096;

QTransform linearPart(const QTransform &t)
{
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
}

} // namespace

void KeptLook::make(QPainter &painter, const QRectF &bounds, double s, const std::function<void(QPainter &)> &draw)
{
    const QTransform device = painter.deviceTransform();
    const QRect rect = device.mapRect(bounds).toAlignedRect();
    // At least one pixel each way, since an image of size zero would be null and read as nothing
    // kept.
    m_image = QImage(rect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    QPainter kept(&m_image);
    kept.setRenderHints(painter.renderHints());
    // Same transform as the target, shifted so that the top-left of rect falls on the image's
    // first pixel.
    kept.setTransform(device * QTransform::fromTranslate(-rect.left(), -rect.top()));
    draw(kept);
    m_transform = linearPart(device);
    // Stored relative to the item's origin, so the image can be put down again wherever the origin
    // moves.
    m_offset = QPointF(rect.topLeft()) - device.map(QPointF(0, 0));
    m_scale = s;
}

void KeptLook::paint(QPainter &painter, const QRectF &bounds, double s, const std::function<void(QPainter &)> &draw)
{
    const QTransform device = painter.deviceTransform();
    const QRectF reach = device.mapRect(bounds);
    if (bounds.isEmpty() || qint64(reach.width()) * qint64(reach.height()) > largestPixels) {
        // Dropping the old image frees its memory and keeps a later, smaller paint from reusing
        // it.
        m_image = QImage();
        draw(painter);
        return;
    }
    // Translation is left out of the comparison: a moved item reuses its image, a turned or zoomed
    // one does not.
    const bool sameDevice = !m_image.isNull() && linearPart(device) == m_transform;
    const bool stretch = sameDevice && m_stretching && m_scale > 0 && m_scale != s;
    if (!stretch && (!sameDevice || m_scale != s))
        make(painter, bounds, s, draw);
    const QPointF origin = device.map(QPointF(0, 0));
    PainterKit::Saved saved(painter);
    painter.setWorldTransform(QTransform());
    // What is left is the device's own scale and offset (a widget drawn into an image of two pixels
    // a point).
    const QTransform toDevice = painter.deviceTransform();
    const QTransform fromDevice = toDevice.inverted();
    if (stretch) {
        // A look made at scale 1 and shown at 1.5 has its offset of -10 become -15 and its 40
        // pixels become 60.
        const double ratio = s / m_scale;
        const QRectF target(origin + m_offset * ratio, QSizeF(m_image.size()) * ratio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // a few frames of a drag: the fast copy
        painter.drawImage(fromDevice.mapRect(target), m_image);
        return;
    }
    const QPointF corner = origin + m_offset;
    // With the device's ratio on the image, its pixels fall one to one on the device's after the
    // painter's own scaling.
    m_image.setDevicePixelRatio(toDevice.m11() > 0 ? toDevice.m11() : 1.0);
    // Rounded to whole device pixels, so that the copy is not smeared between neighbours when the
    // origin lies at a fraction.
    PainterBands::drawImage(painter, fromDevice.map(QPointF(std::round(corner.x()), std::round(corner.y()))), m_image);
}
