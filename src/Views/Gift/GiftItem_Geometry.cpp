// The gift's geometry: its frame, the parts drawn at their own size around it, its bounds, shape and
// hit regions.
#include "Views/Gift/GiftItem.h"

#include "Drawing/CutGeometry.h"
#include "Views/Gift/GiftMeasures.h"

#include <QFontMetricsF>

#include <cmath>

using namespace GiftMeasures;

// Frame and geometry are rebuilt before the parts are placed, since placeParts() reads both. The
// path also drops the kept look, so show() skips it for a gift that only moved.
void GiftItem::updateGeometry()
{
    m_frame = frameOf(m_item, m_s);
    m_geometry.emplace(m_item, m_s);
    placeParts(partsScale(m_animator.now()));
}

TapePlacement::Frame GiftItem::tapeShown() const
{
    // The strip of the frame width the parts see, before it grows by the parts scale.
    TapePlacement::Frame tape = m_geometry->tape;
    // Dividing by the parts scale cancels the growth callers apply afterwards: with a frame 200
    // wide and a scale of 2, the strip is worked out for 100 and then doubled.
    tape.size.setWidth(TapePlacement::stripWidth(m_frame.width() / m_partsScale, m_s));
    return tape;
}

void GiftItem::placeParts(double k)
{
    // Qt's scene must hear of the change while boundingRect() still returns the old bounds, or its
    // index goes stale.
    prepareGeometryChange();
    // Set before anything is laid out, because captionRect() and tapeShown() below read it.
    m_partsScale = k;
    const GiftGeometry &g = *m_geometry;
    const QRectF frame(QPointF(), m_frame);

    m_hintRect = QRectF();
    if (g.captionRect.isNull() && showsControls()) {
        const QFontMetricsF metrics(hintFont(m_s));
        const double width = metrics.horizontalAdvance(hintText());
        m_hintRect = QRectF(g.cutBounds.center().x() - width / 2, g.cutBounds.bottom() + 6 * m_s, width,
                            metrics.height());
    }

    // What is drawn: the parts grown by k.
    GiftGeometry shown = g;
    shown.captionRect = captionRect();
    shown.tape = tapeShown();
    // captionRect() comes back already grown by k, while tapeShown() does not.
    shown.tape.size *= k;
    const QRectF hint = m_hintRect.isNull() ? QRectF() : grown(m_hintRect, topMiddle(m_hintRect), k);

    m_shape = CutoutShape::path(m_item.cutPolygon, frame);
    if (!shown.captionRect.isNull())
        m_shape.addRect(shown.captionRect);
    m_shape.addPath(shown.tape.outline());
    if (showsControls()) {
        m_shape.addEllipse(g.cutBounds.topLeft(), deleteRadius * k, deleteRadius * k);
        m_shape.addEllipse(g.cutBounds.bottomRight(), knobRadius * k, knobRadius * k);
    }
    // The piece, tape and discs overlap; under the default odd-even rule the overlaps would become
    // holes that take no hits.
    m_shape.setFillRule(Qt::WindingFill);

    m_bounds = paintedBounds(m_frame, m_s, shown, hint, m_offcutVisible);
    // paintedBounds() is not given k, so discs grown past their own size widen the bounds here.
    if (showsControls() && k > 1) {
        const double reach = (knobRadius + 4) * k; // the disc, its shadow and the shadow's drop
        for (const QPointF &centre : {g.cutBounds.topLeft(), g.cutBounds.bottomRight()})
            m_bounds |= QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
    }
    // A caller that wants the old look must copy it beforehand, as show() does, and hand it back
    // through deferRescale().
    m_cache = QImage();
}

QRectF GiftItem::captionRect() const
{
    if (!m_geometry || m_geometry->captionRect.isNull())
        return {};
    const QRectF &caption = m_geometry->captionRect;
    return grown(caption, topMiddle(caption), m_partsScale);
}

QRectF GiftItem::knobRect() const
{
    if (!m_geometry || !showsControls())
        return {};
    const QPointF centre = m_geometry->cutBounds.bottomRight();
    const double r = knobRadius * m_partsScale;
    return {centre - QPointF(r, r), QSizeF(2 * r, 2 * r)};
}

QRectF GiftItem::boundingRect() const
{
    return m_bounds;
}

QPainterPath GiftItem::shape() const
{
    return m_shape;
}

bool GiftItem::liesWithinClips(const QRectF &drawn) const
{
    for (const QGraphicsItem *above = parentItem(); above; above = above->parentItem()) {
        // For a turned gift the mapped rectangle is the upright box around it, so the answer can
        // be false near an edge although the drawing itself fits.
        if ((above->flags() & ItemClipsChildrenToShape) && !above->shape().contains(mapRectToItem(above, drawn)))
            return false;
    }
    return true;
}

GiftItem::Region GiftItem::hitRegion(QPointF local) const
{
    if (!m_geometry)
        return Region::none;
    const GiftGeometry &g = *m_geometry;
    auto within = [&](QPointF centre, double radius) {
        return std::hypot(local.x() - centre.x(), local.y() - centre.y()) <= radius;
    };
    // The same scale as in placeParts(), so a press lands on what is shown during a gesture.
    const double k = m_partsScale;
    if (showsControls() && within(g.cutBounds.topLeft(), deleteRadius * k))
        return Region::remove;
    if (showsControls() && within(g.cutBounds.bottomRight(), knobRadius * k))
        return Region::knob;
    TapePlacement::Frame tape = tapeShown();
    tape.size *= k;
    if (tape.outline().contains(local))
        return Region::tape;
    // The hint belongs neither to the shape nor to a region, so a press on it alone gives none.
    if (CutoutShape::path(m_item.cutPolygon, QRectF(QPointF(), m_frame)).contains(local)
        || captionRect().contains(local))
        return Region::piece;
    return Region::none;
}
