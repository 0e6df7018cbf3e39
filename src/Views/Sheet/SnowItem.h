#pragma once

#include "Views/Motion/Timeline.h"
#include "Views/Sheet/ItemPresence.h"

#include <QGraphicsObject>
#include <QSizeF>
#include <vector>

class FrameClock;

// The falling snow over the page. It fades in and out with the snow switch, and takes frames of the
// clock only while it is shown and allowed to move: 30 a second, 15 in a window in the background.
// While paused, the flakes stand where they were. Each flake is an item of its own, so a frame
// repaints only where flakes were and are. Takes no hits.
class SnowItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit SnowItem(FrameClock &clock, QGraphicsItem *parent = nullptr);

    void setSize(QSizeF size);
    // The snow switch; the change fades over the sheet's 0.3 s.
    void setSnowing(bool on, bool animated = true);
    bool isSnowing() const { return m_presence.isPresent(); }
    // Whether flakes may move (no reduced motion, the sheet in sight).
    void setMotionAllowed(bool allowed);
    void setWindowActive(bool active);

    // The time the flakes are drawn at.
    double time() const { return m_timeline.time(); }
    bool isRunning() const { return !m_timeline.isPaused(); }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    class Flake;

    void updateTimeline();
    void placeFlakes();

    QSizeF m_size{0, 0};
    std::vector<Flake *> m_flakes; // children, in drawing order
    bool m_motionAllowed = true;
    Timeline m_timeline;
    ItemPresence m_presence;
};
