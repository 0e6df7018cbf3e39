#pragma once

#include "Views/Gift/GiftRules.h"

#include <QGraphicsObject>
#include <QObject>
#include <QPointer>

class QGraphicsView;

// Takes the touchpad's pinch and rotate (native gestures) and the touchscreen's pinch off a
// graphics view's viewport, which does not hand them to items: the top-most gift or sticker that
// takes a pinch under the gesture's start gets the live values, then one commit at its end. Each
// part counts only once past its own minimum (GiftRules::PinchAccumulator).
class PinchRouter final : public QObject {
    Q_OBJECT
public:
    // Installs itself on the view's viewport; owned by the view.
    explicit PinchRouter(QGraphicsView &view);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool nativeGesture(QEvent *event);
    bool touchPinch(QEvent *event);
    void begin(QPointF viewportPos);
    void changed();
    void end(bool cancelled = false);
    QGraphicsObject *pick(QPointF viewportPos) const;

    QPointer<QGraphicsView> m_view;
    QPointer<QGraphicsObject> m_target; // a GiftItem or a StickerItem
    GiftRules::PinchAccumulator m_pinch;
};
