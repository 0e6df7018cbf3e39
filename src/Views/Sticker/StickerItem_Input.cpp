// The sticker's move, pinch and tap.
#include "Model/ListStore.h"
#include "Model/SheetState.h"
#include "Views/Motion/Transaction.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sticker/StickerItem.h"
#include "Views/Sticker/StickerRules.h"

#include <QGraphicsSceneMouseEvent>
#include <QLineF>

namespace {

constexpr double dragZ = 10; // above the rest of the sheet while it moves

Motion::Animation spring(double response, double damping)
{
    return Motion::Animation(AnimationSpec::spring(response, damping));
}

} // namespace

// Drag, pinch and menu resize all store their result here. m_sticker is left as it was, so callers
// pass a changed copy and the publication brings the new values back.
void StickerItem::commit(const Sticker &changed, const char *actionName, const AnimationSpec &animation)
{
    m_context.store.updateSticker(changed, QString::fromUtf8(actionName), animation);
}

void StickerItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_pressScene = event->scenePos();
    event->accept();
}

void StickerItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Written so that a zero, negative or NaN scale stops here, because the division by m_s below
    // needs a positive one.
    if (!m_pressed || !(m_s > 0))
        return;
    const QPointF translation = event->scenePos() - m_pressScene;
    if (!m_dragging) {
        // A press that stays within 1 scene point remains a tap; once a drag has begun, coming
        // back inside that radius doesn't end it.
        if (QLineF(QPointF(), translation).length() < 1)
            return;
        m_dragging = true;
        // Saved before the raise so the release can put the same level back: a rest of 3 moves at
        // 13 and returns to 3.
        m_restZ = zValue();
        setZValue(m_restZ + dragZ);
        m_animator.set(m_lift, 1.12, spring(0.25, 0.7));
        m_context.sheet.select(m_id);
    }
    m_drag = translation / m_s; // live, not clamped
    refresh();
}

void StickerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (!m_dragging) {
        m_context.sheet.select(m_id); // a tap
        return;
    }
    const QPointF translation = (event->scenePos() - m_pressScene) / m_s;
    Sticker moved = m_sticker;
    // The live drag may leave the page's limits, the stored centre may not: an x of 580 moved by
    // 20 shows at 600 but is stored as 588.
    moved.center = StickerRules::clampedCentre({m_sticker.center.x + translation.x(), m_sticker.center.y + translation.y()});
    const AnimationSpec settle = AnimationSpec::spring(0.3, 0.6);
    m_dragging = false;
    setZValue(m_restZ);
    m_animator.set(m_lift, 1, settle);
    // The shown centre carries the drag into the new place, so nothing jumps.
    m_x.jump(m_animator.value(m_x) + m_drag.x());
    m_y.jump(m_animator.value(m_y) + m_drag.y());
    // Cleared only after both jumps have read it, since the offset now lives in the shown centre.
    m_drag = QPointF();
    m_animator.set(m_x, m_sticker.center.x, settle);
    m_animator.set(m_y, m_sticker.center.y, settle);
    commit(moved, "Déplacer la gommette", settle);
    if (m_context.play)
        m_context.play(SheetSound::tap);
    refresh();
}

void StickerItem::pinchChanged(std::optional<double> magnification, std::optional<double> degrees)
{
    if (m_crumpling)
        return;
    // These values replace the previous ones and don't add up from call to call; an absent
    // magnification counts as 1, an absent turn as 0.
    m_liveScale.jump(magnification.value_or(1));
    m_liveRotation.jump(degrees.value_or(0));
    refresh();
}

void StickerItem::pinchEnded(std::optional<double> magnification, std::optional<double> degrees)
{
    if (m_crumpling)
        return;
    Sticker changed = m_sticker;
    // Computed from m_sticker, not from the shown side, so an animation still running can't leak
    // into what is kept: 100 pinched by 1.5 gives 150, held to 140.
    changed.size = StickerRules::pinchedSize(m_sticker.size, magnification);
    changed.rotation = StickerRules::pinchedRotation(m_sticker.rotation, degrees);
    const AnimationSpec settle = AnimationSpec::spring(0.3, 0.8);
    // The live values fold into the shown ones, which spring back to the stored ones; the commit's
    // publication takes them on to the new ones along the same spring.
    m_side.jump(m_animator.value(m_side) * m_animator.value(m_liveScale));
    m_rotation.jump(m_animator.value(m_rotation) + m_animator.value(m_liveRotation));
    m_liveScale.jump(1);
    m_liveRotation.jump(0);
    m_animator.set(m_side, m_sticker.size, settle);
    m_animator.set(m_rotation, m_sticker.rotation, settle);
    refresh();
    commit(changed, "Ajuster la gommette", settle);
}
