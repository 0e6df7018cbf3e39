// The gift's look at rest painted ahead on the looks' threads (for a list on its way, once a turn is still,
// with a picture come in) and taken at the next paint when it fits.
#include "Views/Gift/GiftItem.h"

#include "Support/FutureHandOff.h"
#include "Views/Gift/GiftMeasures.h"
#include "Views/Shared/SheetContext.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace GiftMeasures;

GiftItem::RestingLook GiftItem::paintResting(const WishItem &item, const QImage &picture, double s,
                                             const QColor &ink, const QTransform &linear,
                                             QPainter::RenderHints hints)
{
    RestingLook look{item, s, ink, {}, linear, {}};
    const QSizeF frame = frameOf(item, s);
    if (frame.isEmpty())
        return look;
    const GiftGeometry g(item, s);
    const GiftPose pose = poseAt(1, 0, 1);
    Painted painted = paintedLook(linear, paintedBounds(frame, s, g, QRectF(), false), hints, [&](QPainter &p) {
        GiftPainter::paintPiece(p, item, picture.isNull() ? nullptr : &picture, s, g, pose);
        GiftPainter::paintCaption(p, item, ink, s, g, pose);
        GiftPainter::paintTape(p, item, g, pose);
    });
    look.image = std::move(painted.image);
    look.offset = painted.offset;
    look.picture = picture.cacheKey();
    return look;
}

QTransform GiftItem::restingLinear(const WishItem &item, const QTransform &layerToDevice)
{
    const QTransform device = QTransform().rotate(item.rotation) * layerToDevice;
    return QTransform(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0);
}

void GiftItem::offerLook(RestingLook look)
{
    m_offered = std::move(look);
}

bool GiftItem::showsRestingLook() const
{
    const double t = m_animator.now();
    return !m_offcutVisible && !m_cutting && m_hintRect.isNull() && !(m_controls.value(t) > 0) && m_fall.value(t) == 0
        && m_lift.value(t) == 0 && m_tape.value(t) == 1 && m_partsScale == 1;
}

bool GiftItem::adoptOffered(const QTransform &linear)
{
    if (!m_offered)
        return false;
    RestingLook look = std::move(*m_offered);
    m_offered.reset();
    // With no look yet, one painted for a transform a little turned from this one is put down under
    // the turn (the sheet coming in) until it is painted afresh; one painted with the picture held before
    // until the look with the picture now, on its way, comes.
    const bool exact = nearlyEqual(look.transform, linear);
    if (!showsRestingLook() || look.image.isNull() || look.item != m_item || look.scale != m_s || look.ink != m_ink
        || !(look.picture == m_picture.cacheKey() || m_lookAhead)
        || !(exact || (m_cache.isNull() && nearlyTurned(look.transform, linear))))
        return false;
    m_cache = std::move(look.image);
    m_cacheTransform = exact ? linear : look.transform;
    m_cacheOffset = look.offset;
    m_cacheScale = m_s;
    // Painted with the placeholder, it is whole only when there is no picture to come.
    m_cacheWhole = look.picture != 0 || (m_picture.isNull() && showsWhole());
    m_lookPaintedAhead = true;
    return true;
}

void GiftItem::settleTurn(const QTransform &linear, QPainter::RenderHints hints)
{
    if (m_settleTurn && linear == m_turnedTo)
        return;
    m_turnedTo = linear;
    m_turnedHints = hints;
    m_context.scheduler.cancel(m_settleTurn);
    m_settleTurn = m_context.scheduler.schedule(rescaleDelay, [this] {
        m_settleTurn = 0;
        paintAfterTurn();
    });
}

// Back on the transform the kept look was painted for (the sheet at rest after its entrance): the look
// asked for the turn it has left is not needed.
void GiftItem::stillOnKeptLook()
{
    if (!m_settleTurn)
        return;
    m_context.scheduler.cancel(m_settleTurn);
    m_settleTurn = 0;
}

void GiftItem::paintAfterTurn()
{
    // At rest (as after the sheet's entrance, every gift at once) the look for the transform now is
    // painted on the looks' threads and taken at the next paint; otherwise it is painted at the next paint.
    if (!showsRestingLook()) {
        refresh();
        return;
    }
    ++m_turnsPainted;
    paintAhead(m_turnedTo, m_turnedHints);
}

void GiftItem::pictureChanged()
{
    // The look shown, or the one offered for the first paint, stays until the one with the picture comes.
    std::optional<QTransform> shown;
    if (!m_cache.isNull() && m_cacheScale == m_s)
        shown = m_cacheTransform;
    else if (m_cache.isNull() && m_offered)
        shown = m_offered->transform;
    if (!shown || !showsRestingLook()) {
        refresh();
        return;
    }
    paintAhead(*shown, m_hints);
}

void GiftItem::paintAhead(const QTransform &linear, QPainter::RenderHints hints)
{
    m_painting.cancel(); // the look asked before, if not begun, is not painted
    const quint64 asked = ++m_looksAsked;
    m_lookAhead = true;
    QFuture<RestingLook> painting =
        QtConcurrent::run(&m_context.looks, [item = m_item, picture = m_picture, s = m_s, ink = m_ink, linear, hints] {
            return paintResting(item, picture, s, ink, linear, hints);
        });
    m_painting = painting;
    FutureHandOff::whenFinished(std::move(painting), this, [this, asked](RestingLook look) {
        if (asked != m_looksAsked)
            return; // asked again since
        m_lookAhead = false;
        offerLook(std::move(look));
        refresh();
    });
}
