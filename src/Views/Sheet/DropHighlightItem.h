#pragma once

#include "Views/Motion/Timeline.h"
#include "Views/Sheet/ItemPresence.h"

#include <QGraphicsObject>
#include <QSizeF>
#include <vector>

class FrameClock;

// What the page shows while a drag hovers it: the marching red border and the label in the middle.
// It enters and leaves growing from 0.98 with a fade over 0.25 s; the border takes frames (30 a
// second) only while it is shown, and each frame repaints only the four bands the border runs in.
// The label is kept as a cached picture. Takes no hits.
class DropHighlightItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit DropHighlightItem(FrameClock &clock, QGraphicsItem *parent = nullptr);
    ~DropHighlightItem() override;

    void setPage(QSizeF size, double s);
    void setTargeted(bool targeted);
    double time() const { return m_timeline.time(); }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    class Label;
    class Band;

    QSizeF m_size{0, 0};
    double m_s = 0;
    Label *m_label;
    std::vector<Band *> m_bands; // children: top, bottom, left, right
    Timeline m_timeline;
    ItemPresence m_presence;
};
