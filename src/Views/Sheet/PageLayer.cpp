/*
 * Gives its children a common parent of the page's size that can clip them, while it paints
 * nothing and takes no hits.
 */
#include "Views/Sheet/PageLayer.h"

#include "Views/Shared/ItemTraits.h"

#include <QPainterPath>

PageLayer::PageLayer(bool clipsChildren, QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    ItemTraits::takeNoHits(this);
    setFlag(ItemHasNoContents);
    // Clipping follows shape(), which is the same page rectangle as the bounds.
    setFlag(ItemClipsChildrenToShape, clipsChildren);
}

void PageLayer::setSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
}

QRectF PageLayer::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

QPainterPath PageLayer::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void PageLayer::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}
