// The gift's layers, and its look kept as device pixels.
#include "Views/Gift/GiftItem.h"

#include "Drawing/CutGeometry.h"
#include "Drawing/CutOverlay.h"
#include "Drawing/OffcutPiece.h"
#include "Drawing/PainterKit.h"
#include "Platform/SymbolBook.h"
#include "Support/Theme.h"
#include "Views/Gift/GiftMeasures.h"
#include "Views/Shared/CrumpleEffect.h"
#include "Views/Shared/SheetContext.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace GiftMeasures;

namespace {

void disc(QPainter &painter, QPointF centre, double radius, const QColor &fill)
{
    painter.setPen(Qt::NoPen);
    // The soft shadow below, then the disc.
    for (int i = 2; i >= 1; --i) {
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f / float(i + 1)));
        painter.drawEllipse(centre + QPointF(0, 1), radius + i, radius + i);
    }
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

void symbol(QPainter &painter, const QString &name, QPointF centre, int weight, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(SymbolBook::shared().path(name, 11, weight).translated(centre));
}

} // namespace

void GiftItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_geometry || m_frame.isEmpty())
        return;
    // The look is kept as device pixels, turned and scaled as shown: moves and repaints around it
    // copy them at whole-pixel places (Qt's device cache would redo a turned item at every move).
    // Its fading (arrival, crumple) applies to the whole, the item's own opacity being the sheet's.
    const double t = m_animator.now();
    const double fade = std::clamp(m_arrival.value(t) * CrumpleEffect::at(m_crumple.value(t)).opacity, 0.0, 1.0);
    if (!(fade > 0))
        return;
    m_hints = painter->renderHints();
    const QTransform device = painter->deviceTransform();
    const QTransform linear(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
    const QPointF origin = device.map(QPointF(0, 0));
    if (m_cache.isNull())
        adoptOffered(linear);
    if (nearlyEqual(linear, m_cacheTransform))
        m_cacheTransform = linear; // the same up to rounding (a look painted for where a motion ends)
    if (m_rescale && !m_cache.isNull() && linear == m_cacheTransform && m_cacheScale > 0 && m_cacheScale != m_s) {
        PainterKit::Saved saved(*painter);
        painter->setOpacity(painter->opacity() * fade);
        paintStretched(*painter, origin);
        return;
    }
    if (!m_cache.isNull() && m_cacheScale == m_s && linear != m_cacheTransform && nearlyTurned(linear)) {
        // Turned or scaled a little since the look was painted (the sheet coming in, a pinch): the look is
        // put down under that change until the turn has been still a moment, then painted afresh.
        PainterKit::Saved saved(*painter);
        painter->setOpacity(painter->opacity() * fade);
        paintTurned(*painter, origin, linear);
        settleTurn(linear, painter->renderHints());
        m_paintedWhole = m_cacheWhole;
        return;
    }
    if (!m_cache.isNull() && linear == m_cacheTransform && m_cacheScale == m_s)
        stillOnKeptLook();
    else if (!adoptOffered(linear)) {
        m_lookPaintedAhead = false;
        // Painted again under the transform of the look it replaces (a refresh, not a frame of a turn or a
        // scale): what is drawn along its cut and its tape is worth keeping.
        const bool still = linear == m_cacheTransform && m_cacheScale == m_s;
        const Painted painted = paintedLook(device, m_bounds, painter->renderHints(), [this, still](QPainter &cache) {
            paintLayers(cache, still);
        });
        m_cache = painted.image;
        m_cacheTransform = linear;
        m_cacheOffset = painted.offset;
        m_cacheScale = m_s;
        m_cacheWhole = showsWhole();
    }
    m_paintedWhole = m_cacheWhole;
    const QPointF corner = origin + m_cacheOffset;
    PainterKit::Saved saved(*painter);
    painter->setOpacity(painter->opacity() * fade);
    painter->setWorldTransform(QTransform());
    // What is left is the device's own scale and offset, which need not be its widget's: a widget drawn
    // into an image of two pixels a point.
    const QTransform toDevice = painter->deviceTransform();
    const double density = toDevice.m11() > 0 ? toDevice.m11() : 1.0;
    m_cache.setDevicePixelRatio(density);
    painter->drawImage(toDevice.inverted().map(QPointF(std::round(corner.x()), std::round(corner.y()))), m_cache);
}

bool GiftItem::nearlyTurned(const QTransform &linear) const
{
    return nearlyTurned(m_cacheTransform, linear);
}

bool GiftItem::nearlyTurned(const QTransform &from, const QTransform &linear)
{
    bool invertible = false;
    const QTransform change = from.inverted(&invertible) * linear;
    const double most = 0.1; // about 6 degrees, or a tenth of the size
    return invertible && std::abs(change.m11() - 1) <= most && std::abs(change.m22() - 1) <= most
        && std::abs(change.m12()) <= most && std::abs(change.m21()) <= most;
}

void GiftItem::paintTurned(QPainter &painter, QPointF origin, const QTransform &linear)
{
    // A pixel of the look lies at origin + offset + c under the kept transform; the same point of the
    // gift now lies at origin + (offset + c) · kept⁻¹ · linear.
    const QTransform change = m_cacheTransform.inverted() * linear;
    const QTransform placed = QTransform::fromTranslate(m_cacheOffset.x(), m_cacheOffset.y()) * change
        * QTransform::fromTranslate(origin.x(), origin.y());
    painter.setWorldTransform(QTransform());
    painter.setWorldTransform(placed * painter.deviceTransform().inverted());
    // Frames of a motion: the fast copy. The look's edges are clear (the margin around its shadow), so
    // smoothing them only adds thin spans, which Qt fills on its threads at every frame. Unsmoothed, Qt
    // cuts along a clip unsmoothed too: a look reaching the edge of what clips it stays smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QTransform itemToDevice = linear * QTransform::fromTranslate(origin.x(), origin.y());
    if (liesWithinClips((placed * itemToDevice.inverted()).mapRect(QRectF(m_cache.rect()))))
        painter.setRenderHint(QPainter::Antialiasing, false);
    m_cache.setDevicePixelRatio(1);
    painter.drawImage(QPointF(0, 0), m_cache);
}

void GiftItem::paintStretched(QPainter &painter, QPointF origin)
{
    // Everything of the gift is laid out in proportion to the sheet scale, about the item's origin: the
    // look kept at the old scale lands on the new one stretched by their ratio from that origin.
    const double ratio = m_s / m_cacheScale;
    const QRectF target(origin + m_cacheOffset * ratio, QSizeF(m_cache.size()) * ratio);
    painter.setWorldTransform(QTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // a few frames of a drag: the fast copy
    painter.drawImage(painter.deviceTransform().inverted().mapRect(target), m_cache);
}

void GiftItem::paintLayers(QPainter &p, bool keep)
{
    const double t = m_animator.now();
    const double fall = m_fall.value(t);
    const double lift = m_lift.value(t);
    const double taped = m_tape.value(t);
    const QImage *pic = picture();
    if (m_offcutVisible)
        paintOffcut(p, pic);

    GiftPose pose = poseAt(m_offcutVisible ? fall : 1, lift, taped); // the edge shows once the offcut goes
    pose.keep = keep;
    GiftPainter::paintPiece(p, m_item, pic, m_s, *m_geometry, pose);
    if (m_cutting && m_entrance) {
        const double progress = CutOverlay::progress(t, m_cutStart, m_entrance->cutDuration());
        CutOverlay::paint(p, m_item.cutPolygon, m_frame, progress);
    }
    paintOutline(p);
    // The parts drawn at their own size, grown by the parts scale about what holds them to the piece.
    const double k = m_partsScale;
    if (!m_geometry->captionRect.isNull()) {
        PainterKit::Saved saved(p);
        growAbout(p, topMiddle(m_geometry->captionRect), k);
        GiftPainter::paintCaption(p, m_item, ink(), m_s, *m_geometry, pose);
    }
    paintHint(p);
    GiftGeometry strip = *m_geometry;
    strip.tape = tapeShown();
    GiftPose tapePose = pose;
    tapePose.tapeScale *= k;
    GiftPainter::paintTape(p, m_item, strip, tapePose);
    paintControls(p);
}

void GiftItem::paintOffcut(QPainter &painter, const QImage *picture)
{
    const double fall = m_fall.value(m_animator.now());
    if (!(fall < 1))
        return;
    PainterKit::Saved saved(painter);
    painter.setOpacity(painter.opacity() * (1 - fall));
    painter.setTransform(fallen(m_frame, m_s, fall), true);
    OffcutPiece::paint(painter, picture, m_item.cutPolygon, m_frame);
}

void GiftItem::paintOutline(QPainter &painter) const
{
    const double shown = m_controls.value(m_animator.now());
    if (!showsControls() || !(shown > 0))
        return;
    PainterKit::Saved saved(painter);
    const QPointF centre(m_frame.width() / 2, m_frame.height() / 2);
    painter.translate(centre);
    painter.scale(1.04, 1.04);
    painter.translate(-centre);
    QPen pen(Color::festiveRed.toQColor(0.85 * shown), 1.4 * m_partsScale, Qt::CustomDashLine, Qt::FlatCap,
             Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({5 / 1.4, 4 / 1.4}); // in pen widths
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(CutoutShape::path(m_item.cutPolygon, QRectF(QPointF(), m_frame)));
}

void GiftItem::paintHint(QPainter &painter) const
{
    if (m_hintRect.isNull())
        return;
    PainterKit::Saved saved(painter);
    QColor colour = ink();
    colour.setAlphaF(colour.alphaF() * 0.5f * float(m_controls.value(m_animator.now())));
    painter.setPen(colour);
    growAbout(painter, topMiddle(m_hintRect), m_partsScale);
    painter.setFont(hintFont(m_s));
    painter.drawText(m_hintRect, Qt::AlignCenter | Qt::TextSingleLine, hintText());
}

void GiftItem::paintControls(QPainter &painter) const
{
    const double shown = m_controls.value(m_animator.now());
    if (!showsControls() || !(shown > 0))
        return;
    PainterKit::Saved saved(painter);
    painter.setOpacity(painter.opacity() * shown);
    const QColor red = Color::festiveRed.toQColor();
    const QPointF remove = m_geometry->cutBounds.topLeft();
    {
        PainterKit::Saved grownRemove(painter);
        growAbout(painter, remove, m_partsScale);
        disc(painter, remove, deleteRadius, red);
        symbol(painter, QStringLiteral("xmark"), remove, QFont::Black, Qt::white);
    }
    const QPointF knob = m_geometry->cutBounds.bottomRight();
    growAbout(painter, knob, m_partsScale);
    disc(painter, knob, knobRadius, Qt::white);
    painter.setPen(QPen(red, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(knob, knobRadius - 0.75, knobRadius - 0.75);
    symbol(painter, QStringLiteral("arrow.triangle.2.circlepath"), knob, QFont::Bold, red);
}
