/*
 * Watches a view's viewport and turns two kinds of pinch into one flow. Native touchpad events and
 * the touch gesture feed the same accumulator and pass through begin, changed and end, so a target
 * gets the same calls from both. The target is picked at the start and kept until the end,
 * wherever the fingers move. It is a guarded pointer, so an item deleted meanwhile just gets no
 * further calls.
 */
#include "Views/Sheet/PinchRouter.h"

#include "Views/Gift/GiftItem.h"
#include "Views/Sticker/StickerItem.h"

#include <QGestureEvent>
#include <QGraphicsView>
#include <QNativeGestureEvent>
#include <QPinchGesture>

PinchRouter::PinchRouter(QGraphicsView &view) : QObject(&view), m_view(&view)
{
    // The viewport, not the view, receives these events, and Qt sends it a pinch as
    // QEvent::Gesture only after this grab.
    view.viewport()->installEventFilter(this);
    view.viewport()->grabGesture(Qt::PinchGesture);
}

bool PinchRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_view || watched != m_view->viewport())
        return false;
    if (event->type() == QEvent::NativeGesture)
        return nativeGesture(event);
    if (event->type() == QEvent::Gesture)
        return touchPinch(event);
    return false;
}

bool PinchRouter::nativeGesture(QEvent *event)
{
    const auto *gesture = static_cast<QNativeGestureEvent *>(event);
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        begin(gesture->position());
        // Without a target the event is not taken and goes on to the viewport.
        return m_target != nullptr;
    case Qt::ZoomNativeGesture:
        m_pinch.zoom(gesture->value()); // a delta of scale
        break;
    case Qt::RotateNativeGesture:
        m_pinch.rotate(gesture->value()); // degrees, clockwise
        break;
    case Qt::EndNativeGesture: {
        // Read before end(), which clears the target.
        const bool had = m_target != nullptr;
        end();
        return had;
    }
    default:
        return false;
    }
    changed();
    return m_target != nullptr;
}

bool PinchRouter::touchPinch(QEvent *event)
{
    auto *gestures = static_cast<QGestureEvent *>(event);
    auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture));
    if (!pinch)
        return false;
    if (pinch->state() == Qt::GestureStarted)
        begin(m_view->viewport()->mapFromGlobal(pinch->centerPoint()));
    // These flags cover the whole gesture, so a part that changed once stays flagged; if it then
    // rests, the difference passed on is zero. Scale totals of 1.2 and then 1.5 hand over 0.3 the
    // second time.
    const auto flags = pinch->totalChangeFlags();
    // The gesture gives totals; the accumulator takes what came since the last update.
    if (flags & QPinchGesture::ScaleFactorChanged)
        m_pinch.zoom(pinch->totalScaleFactor() - m_pinch.totalScale());
    if (flags & QPinchGesture::RotationAngleChanged)
        m_pinch.rotate(pinch->totalRotationAngle() - m_pinch.totalDegrees());
    // The last totals are already in the accumulator here, so the commit includes them.
    if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
        end(pinch->state() == Qt::GestureCanceled);
    else
        changed();
    gestures->accept(pinch);
    return true;
}

void PinchRouter::begin(QPointF viewportPos)
{
    m_pinch.begin();
    m_target = pick(viewportPos);
}

void PinchRouter::changed()
{
    const GiftRules::Live live = m_pinch.live();
    // With no target both casts give null and nothing is called.
    if (auto *gift = qobject_cast<GiftItem *>(m_target))
        gift->pinchChanged(live);
    else if (auto *sticker = qobject_cast<StickerItem *>(m_target))
        sticker->pinchChanged(m_pinch.magnification(), m_pinch.rotation());
}

void PinchRouter::end(bool cancelled)
{
    // A cancelled pinch springs back and changes nothing.
    const std::optional<double> magnification = cancelled ? std::nullopt : m_pinch.magnification();
    const std::optional<double> rotation = cancelled ? std::nullopt : m_pinch.rotation();
    if (auto *gift = qobject_cast<GiftItem *>(m_target))
        gift->pinchEnded(magnification, rotation);
    else if (auto *sticker = qobject_cast<StickerItem *>(m_target))
        sticker->pinchEnded(magnification, rotation);
    m_target = nullptr;
    m_pinch.begin();
}

// An item that takes no pinch is passed over, so a piece beneath it can get the gesture; null when
// none does.
QGraphicsObject *PinchRouter::pick(QPointF viewportPos) const
{
    // Items under the point come top-most first.
    for (QGraphicsItem *item : m_view->items(viewportPos.toPoint())) {
        if (auto *gift = dynamic_cast<GiftItem *>(item); gift && gift->isPinchable())
            return gift;
        if (auto *sticker = dynamic_cast<StickerItem *>(item); sticker && sticker->isPinchable())
            return sticker;
    }
    return nullptr;
}
