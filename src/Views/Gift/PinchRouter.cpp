/*
 * Routes pinches made over a graphics view to the gift under them. Native trackpad gestures and
 * touchscreen pinches both arrive at the viewport's event filter and share one path: begin picks
 * the gift, changed shows it the live values, end hands over the result. The gift picked at the
 * start stays the target until the end, even if the fingers drift over another one.
 */
#include "Views/Gift/PinchRouter.h"

#include "Views/Gift/GiftItem.h"

#include <QGestureEvent>
#include <QGraphicsView>
#include <QNativeGestureEvent>
#include <QPinchGesture>

PinchRouter::PinchRouter(QGraphicsView &view) : QObject(&view), m_view(&view)
{
    view.viewport()->installEventFilter(this);
    view.viewport()->grabGesture(Qt::PinchGesture);
}

bool PinchRouter::eventFilter(QObject *watched, QEvent *event)
{
    // The view can be gone before the filter's last event, so it is tested before its viewport is
    // asked for.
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
        // The event is consumed only when a gift was picked; otherwise it goes on to the view.
        return m_target != nullptr;
    case Qt::ZoomNativeGesture:
        m_pinch.zoom(gesture->value()); // a delta of scale
        break;
    case Qt::RotateNativeGesture:
        m_pinch.rotate(gesture->value()); // degrees, clockwise
        break;
    case Qt::EndNativeGesture: {
        // Read before end, which clears the target, so that the closing event is consumed like the
        // ones before it.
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
    const auto flags = pinch->totalChangeFlags();
    // The gesture gives totals; the accumulator takes what came since the last update.
    if (flags & QPinchGesture::ScaleFactorChanged)
        m_pinch.zoom(pinch->totalScaleFactor() - m_pinch.magnification().value_or(1));
    if (flags & QPinchGesture::RotationAngleChanged)
        m_pinch.rotate(pinch->totalRotationAngle() - m_pinch.rotation().value_or(0));
    if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
        end();
    else
        changed();
    // Accepting the pinch stops Qt from offering it to the parent widgets, whether or not a gift
    // was under it.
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
    if (m_target)
        m_target->pinchChanged(m_pinch.live());
}

void PinchRouter::end()
{
    // The parts go over as optionals, so one that never reached its minimum arrives as absent
    // instead of as 1 or 0.
    if (m_target)
        m_target->pinchEnded(m_pinch.magnification(), m_pinch.rotation());
    m_target = nullptr;
    m_pinch.begin();
}

GiftItem *PinchRouter::pick(QPointF viewportPos) const
{
    // Items under the point come top-most first.
    for (QGraphicsItem *item : m_view->items(viewportPos.toPoint())) {
        // Other items, and gifts that cannot be pinched now, are looked through, so a pinchable
        // gift beneath them can still be picked.
        if (auto *gift = dynamic_cast<GiftItem *>(item); gift && gift->isPinchable())
            return gift;
    }
    return nullptr;
}
