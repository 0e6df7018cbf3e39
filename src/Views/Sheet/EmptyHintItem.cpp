#include "Views/Sheet/EmptyHintItem.h"

#include "Views/Sheet/ItemTraits.h"

#include <QPainter>

EmptyHintItem::EmptyHintItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    ItemTraits::takeNoHits(this);
}

void EmptyHintItem::setSheetScale(double s)
{
    s = ItemTraits::drawableScale(s);
    if (s == m_s)
        return;
    prepareGeometryChange();
    m_s = s;
    m_layout = s > 0 ? EmptyHint::layout(s) : EmptyHint::Layout{};
    m_bounds = s > 0 ? m_layout.box.adjusted(-2 * s, -2 * s, 2 * s, 2 * s) : QRectF();
}

void EmptyHintItem::setInk(const QColor &ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

QRectF EmptyHintItem::boundingRect() const
{
    return m_bounds;
}

void EmptyHintItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_s <= 0)
        return;
    EmptyHint::paint(*painter, m_layout, m_ink);
}
