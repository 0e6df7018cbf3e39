#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <functional>

class QPainter;

// An item's look kept as device pixels, so that repaints around it (a flake passing, a gift moved)
// only copy it. While stretching (a corner resize under way) a look made at another sheet scale is
// drawn stretched by the ratio of the scales about the item's origin, as the item's whole drawing is
// laid in proportion to the scale; otherwise it is painted afresh at the new scale.
class KeptLook final {
public:
    // What the item shows changed: the next paint draws it afresh.
    void forget() { m_image = QImage(); }
    void setStretching(bool on) { m_stretching = on; }
    // Whether the look kept was made at another scale than s.
    bool isStale(double s) const { return !m_image.isNull() && m_scale != s; }

    // Paints the item whose bounds (item coordinates) are drawn by draw at sheet scale s, through the
    // look kept.
    void paint(QPainter &painter, const QRectF &bounds, double s, const std::function<void(QPainter &)> &draw);

private:
    void make(QPainter &painter, const QRectF &bounds, double s, const std::function<void(QPainter &)> &draw);

    QImage m_image;
    QTransform m_transform; // the device transform's linear part it was made for
    QPointF m_offset;       // its top-left corner from the item's origin, in device pixels
    double m_scale = 0;
    bool m_stretching = false;
};
