#pragma once

#include "Drawing/FlakeSprites.h"
#include "Drawing/SnowPainter.h"
#include "Views/Motion/Timeline.h"
#include "Views/Sheet/ItemPresence.h"

#include <QGraphicsObject>
#include <QSizeF>
#include <vector>

class FrameClock;

// The falling snow over the page. It fades in and out with the snow switch, and takes frames of the
// clock only while it is shown and allowed to move: 30 a second, 15 in a window in the background.
// While paused, the flakes stand where they were. Flakes stand on whole points of the page, and a
// frame repaints on the views, for each flake that moved by one, only the rectangle it left and took;
// flakes are copied from their looks drawn once. Takes no hits.
class SnowItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit SnowItem(FrameClock &clock, QGraphicsItem *parent = nullptr);

    void setSize(QSizeF size);
    // The snow switch; the change fades over the sheet's 0.3 s.
    void setSnowing(bool on, bool animated = true);
    // Whether flakes may move (no reduced motion, the sheet in sight).
    void setMotionAllowed(bool allowed);
    void setWindowActive(bool active);

    // The time the flakes are drawn at.
    double time() const { return m_timeline.time(); }
    bool isRunning() const { return !m_timeline.isPaused(); }
    // Where flake i is drawn now, on whole points of the page.
    QPointF flakePosition(int i) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    struct Placed {
        SnowPainter::Flake flake;
        QPointF at;
        double visible = 0;
    };

    void updateTimeline();
    void placeFlakes();
    void repaintOnViews(const std::vector<QRectF> &sceneRects) const;

    QSizeF m_size{0, 0};
    std::vector<Placed> m_flakes; // in drawing order
    FlakeSprites m_sprites;
    bool m_motionAllowed = true;
    Timeline m_timeline;
    ItemPresence m_presence;
};
