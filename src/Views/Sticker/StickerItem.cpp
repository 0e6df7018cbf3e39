/*
 * Shows one sticker and animates its place, size, turn, entrance and crumpling. show() hands the
 * model's values to animated ones, and refresh(), also the animator's callback, derives the
 * position, transform and bounds from what those values are at the moment. paint() draws a kept
 * pixmap of the glyph and, around a selected sticker, a dashed ring. The sheet state drives the
 * rest: crumpling ids shut off the mouse, and a fresh id gets an entrance that must end with its
 * removal from the fresh ids.
 */
#include "Views/Sticker/StickerItem.h"

#include "Drawing/PainterKit.h"
#include "Drawing/StickerGlyph.h"
#include "Model/SheetState.h"
#include "Support/Theme.h"
#include "Views/Motion/Transaction.h"
#include "Views/Shared/CrumpleEffect.h"
#include "Views/Shared/SheetContext.h"

#include <QPainter>

#include <chrono>
#include <cmath>

namespace {

constexpr double ringMargin = 4; // on every side, whatever the sheet's scale
constexpr double ringWidth = 1.2;
constexpr double entranceSeconds = 0.6;

Motion::Animation spring(double response, double damping)
{
    return Motion::Animation(AnimationSpec::spring(response, damping));
}

} // namespace

StickerItem::StickerItem(SheetContext &context, const QUuid &id, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_context(context)
    , m_id(id)
    , m_animator(context.clock, [this] { refresh(); })
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    SheetState *sheet = &context.sheet;
    connect(sheet, &SheetState::selectionChanged, this, [this] { update(); });
    connect(sheet, &SheetState::crumplingIDsChanged, this,
            [this](const QSet<QUuid> &, const AnimationSpec &animation) { followCrumpling(animation); });
}

StickerItem::~StickerItem()
{
    // An entrance cut short still ends the sticker's freshness.
    if (m_entrance != 0) {
        // The scheduled call captures this item, so it must not outlive it.
        m_context.scheduler.cancel(m_entrance);
        m_context.sheet.removeFresh(m_id);
    }
}

void StickerItem::show(const Sticker &sticker, double s, const AnimationSpec &animation)
{
    // The kept glyph is matched by side and ratio, not by kind. A side of -1 equals no real one,
    // and also keeps paint() from stretching the old kind's pixmap.
    if (sticker.kind != m_sticker.kind)
        m_glyphSide = -1;
    m_sticker = sticker;
    // An unusable scale becomes 0, which gives a side of 0 and nothing painted.
    m_s = std::isfinite(s) && s > 0 ? s : 0;
    // The first values are jumped to, so that a new sticker does not travel in from elsewhere.
    if (!m_shown) {
        m_x.jump(sticker.center.x);
        m_y.jump(sticker.center.y);
        m_side.jump(sticker.size);
        m_rotation.jump(sticker.rotation);
    } else {
        // Along the publication's own animation: a gesture's commit carries the spring it ends with.
        const Motion::Animation along(animation);
        m_animator.set(m_x, sticker.center.x, along);
        m_animator.set(m_y, sticker.center.y, along);
        m_animator.set(m_side, sticker.size, along);
        m_animator.set(m_rotation, sticker.rotation, along);
    }
    if (!m_shown) {
        m_shown = true;
        // A sticker first shown while its id is crumpling takes that state without an animation.
        followCrumpling(AnimationSpec::none());
        startEntrance();
    }
    refresh();
}

// The entrance: a fresh sticker grows from 0.1 and turns from −90°, then leaves the fresh ids.
void StickerItem::startEntrance()
{
    if (!m_context.sheet.freshIDs().contains(m_id))
        return;
    m_appear.jump(0);
    m_animator.set(m_appear, 1, spring(0.45, 0.5));
    // The freshness ends on this timer, after 600 ms, whether or not the spring has come to rest.
    m_entrance = m_context.scheduler.schedule(std::chrono::milliseconds(int(entranceSeconds * 1000)),
                                              [this] { endEntrance(); });
}

void StickerItem::endEntrance()
{
    // Cleared first: the destructor reads a ticket other than 0 as an entrance still running.
    m_entrance = 0;
    m_context.sheet.removeFresh(m_id);
}

void StickerItem::followCrumpling(const AnimationSpec &animation)
{
    const bool crumpling = m_context.sheet.crumplingIDs().contains(m_id);
    // The signal speaks for the whole set of ids, so a sticker whose own state is unchanged stops
    // here.
    if (crumpling == m_crumpling && m_shown)
        return;
    m_crumpling = crumpling;
    // A sticker being crumpled takes no clicks, gestures or menu.
    setAcceptedMouseButtons(crumpling ? Qt::NoButton : Qt::LeftButton | Qt::RightButton);
    // Refusing the buttons does not end a press already under way; the mouse grab has to be given
    // up as well.
    if (crumpling && m_pressed)
        ungrabMouse();
    m_animator.set(m_crumple, crumpling ? 1 : 0, Motion::Animation(animation));
    refresh();
}

double StickerItem::presentedScale() const
{
    // Halfway through the entrance, at 0.5, the first factor is 0.1 + 0.45 = 0.55; lift, live
    // scale and crumple multiply it.
    const double appear = m_animator.value(m_appear);
    return (0.1 + 0.9 * appear) * m_animator.value(m_lift) * m_animator.value(m_liveScale) *
           CrumpleEffect::at(m_animator.value(m_crumple)).scale;
}

double StickerItem::presentedRotation() const
{
    // The entrance adds -90° at 0, -45° at 0.5 and nothing at 1.
    return m_animator.value(m_rotation) + m_animator.value(m_liveRotation) - 90 * (1 - m_animator.value(m_appear)) +
           CrumpleEffect::at(m_animator.value(m_crumple)).rotation;
}

double StickerItem::presentedSide() const
{
    // The floor keeps an animated size that swings below zero from giving a negative side.
    return std::max(0.0, m_animator.value(m_side)) * m_s;
}

// Places and turns the item for what is shown now.
void StickerItem::refresh()
{
    const double side = presentedSide();
    // The ring's room is counted even when the sticker is not selected, so a selection change
    // needs a repaint but no new bounds. A side of 40 gives a square of 50.4 starting at -25.2.
    const QRectF ring(-side / 2 - ringMargin - ringWidth, -side / 2 - ringMargin - ringWidth,
                      side + 2 * (ringMargin + ringWidth), side + 2 * (ringMargin + ringWidth));
    const QRectF bounds = StickerGlyph::reach(m_sticker.kind, side).united(ring);
    if (bounds != m_bounds) {
        prepareGeometryChange();
        m_bounds = bounds;
    }
    // The drag is in page points like the centre: x = 100 dragged by 5 at scale 2 stands at 210.
    setPos((m_animator.value(m_x) + m_drag.x()) * m_s, (m_animator.value(m_y) + m_drag.y()) * m_s);
    setTransform(QTransform().rotate(presentedRotation()).scale(presentedScale(), presentedScale()));
    // The crumple's fade is painted: the item's own opacity is the sheet's presence fade.
    CrumpleEffect::applyBlur(*this, m_animator.value(m_crumple));
    update();
}

void StickerItem::setStretching(bool on)
{
    m_stretching = on;
    // The glyph on show was stretched from another side; the repaint draws it at the present one.
    if (!on && m_glyphSide != presentedSide())
        update();
}

bool StickerItem::selected() const
{
    return m_context.sheet.selection() == m_id;
}

QRectF StickerItem::boundingRect() const
{
    return m_bounds;
}

QPainterPath StickerItem::shape() const
{
    const double side = presentedSide();
    QPainterPath path;
    // Hits count on the disc of the sticker's side, not on the ring or the corners of the bounds.
    path.addEllipse(QPointF(0, 0), side / 2, side / 2);
    return path;
}

const QPixmap &StickerItem::glyph(double side, double ratio)
{
    if (side != m_glyphSide || ratio != m_glyphRatio) {
        const QRectF reach = StickerGlyph::reach(m_sticker.kind, side);
        // A reach of 44 × 44 at ratio 1.25 takes 55 × 55 pixels. Painting at minus its top-left
        // corner brings the whole reach inside the pixmap.
        QPixmap pixmap((reach.size() * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        StickerGlyph::paint(p, m_sticker.kind, -reach.topLeft(), side);
        p.end();
        m_glyph = pixmap;
        m_glyphSide = side;
        m_glyphRatio = ratio;
    }
    return m_glyph;
}

void StickerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double side = presentedSide();
    if (!(side > 0))
        return;
    // Per the device's pixel ratio, not the item's own scale, so an entrance does not redraw it.
    const double ratio = painter->device() ? std::clamp(painter->device()->devicePixelRatioF(), 1.0, 8.0) : 1.0;
    const QRectF reach = StickerGlyph::reach(m_sticker.kind, side);
    // Multiplied, since the painter already carries the item's own opacity.
    painter->setOpacity(painter->opacity() * CrumpleEffect::at(m_animator.value(m_crumple)).opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Rounded up to a quarter, so 1.1 becomes 1.25: the pixmap is not coarser than the device, and
    // close ratios share one.
    const double glyphRatio = std::ceil(ratio * 4) / 4;
    // During a resize the old pixmap is scaled instead of redrawn, unless there is none, its kind
    // has changed or the ratio differs.
    if (m_stretching && !m_glyph.isNull() && m_glyphSide > 0 && m_glyphSide != side && m_glyphRatio == glyphRatio) {
        // The glyph's reach is in proportion to its side.
        const QRectF kept = StickerGlyph::reach(m_sticker.kind, m_glyphSide);
        // A glyph kept at side 40 and shown at 60 is drawn 1.5 times as large about the sticker's
        // centre.
        const double k = side / m_glyphSide;
        painter->drawPixmap(QRectF(kept.topLeft() * k, kept.size() * k), m_glyph, QRectF(m_glyph.rect()));
    } else {
        painter->drawPixmap(reach.topLeft(), glyph(side, glyphRatio));
    }
    if (selected()) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(PainterKit::dashedPen(Color::festiveRed.toQColor(0.8), ringWidth, {4, 3}));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QPointF(0, 0), side / 2 + ringMargin, side / 2 + ringMargin);
    }
}
