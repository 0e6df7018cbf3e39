#pragma once

#include "Drawing/Layer.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <optional>

// The steps of a layer, shared by Layer::paint and Layer::Cache.
namespace Layer::Steps {

// Where a layer goes: its blur, its shadow's device offset and the device pixels it takes.
struct Placement {
    double sigma = 0;
    QPointF offset;
    QRect area;         // the content's, grown by the blur and the offset, cut to what shows
    bool whole = false; // nothing of it was cut
};

// A layer's content and its shadow, as device pixels.
struct Rendered {
    QImage layer;
    QImage shadow; // null without one
};

// Where bounds go on the painter's device, with that shadow.
Placement place(const QPainter &painter, const QRectF &bounds, const std::optional<Shadow> &shadow);

// The content and its shadow over the placement's area.
Rendered render(QPainter &painter, const Placement &placement, const std::optional<Shadow> &shadow,
                const Content &content);

// The shadow, then the content over it, with the layer's top-left corner at that device pixel.
void put(QPainter &painter, const Rendered &rendered, QPoint topLeft, QPointF offset, double opacity);

// Bounds and an opacity that draw anything.
bool drawable(const QRectF &bounds, double opacity);

} // namespace Layer::Steps
