#pragma once

#include <QGraphicsItem>
#include <QSizeF>

#include <cmath>

// Small rules shared by the sheet's items.
namespace ItemTraits {

// Presses and hover go through to what lies beneath; the item stays enabled, since a disabled
// item would swallow the press.
inline void takeNoHits(QGraphicsItem *item)
{
    item->setAcceptedMouseButtons(Qt::NoButton);
    item->setAcceptHoverEvents(false);
}

// A size the painters can take: anything empty or not finite becomes 0 × 0.
inline QSizeF drawableSize(QSizeF size)
{
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() <= 0
        || size.height() <= 0)
        return QSizeF(0, 0);
    return size;
}

// A scale the painters can take: anything not finite or not above 0 becomes 0.
inline double drawableScale(double s)
{
    return std::isfinite(s) && s > 0 ? s : 0.0;
}

} // namespace ItemTraits
