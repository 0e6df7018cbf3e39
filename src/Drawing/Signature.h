#pragma once

#include "Drawing/PlainText.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The child's signature near the bottom right of the sheet, with a small red heart, slightly askew.
namespace Signature {

struct Layout {
    double s = 1;
    QRectF rect; // the text and the heart side by side, ending at 562 s; null for an empty signature
    std::optional<PlainText::Block> text;
    QRectF textRect;
    QRectF heartRect;
};

// The signature at sheet scale s. Only the empty string draws nothing; a blank is text.
Layout layout(const QString &signature, double s);

// Draws the text in ink and the heart in festive red, the pair turned about its centre.
void paint(QPainter &painter, const Layout &layout, const QColor &ink);

} // namespace Signature
