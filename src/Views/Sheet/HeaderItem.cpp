#include "Views/Sheet/HeaderItem.h"

#include "Views/Sheet/ItemTraits.h"

#include <QPainter>

HeaderItem::HeaderItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    ItemTraits::takeNoHits(this);
}

void HeaderItem::setTexts(const QString &title, const QString &greeting, const QString &message)
{
    if (title == m_title && greeting == m_greeting && message == m_message)
        return;
    m_title = title;
    m_greeting = greeting;
    m_message = message;
    relayout();
}

void HeaderItem::setSheetScale(double s)
{
    s = ItemTraits::drawableScale(s);
    if (s == m_s)
        return;
    m_s = s;
    relayout();
}

void HeaderItem::setInk(const QColor &ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

void HeaderItem::relayout()
{
    prepareGeometryChange();
    m_layout = m_s > 0 ? SheetHeader::layout(m_title, m_greeting, m_message, m_s) : SheetHeader::Layout{};
    // The letters lean and the last line's descenders reach a little past the frame.
    m_bounds = m_s > 0 ? m_layout.frame.united(m_layout.titleRect).adjusted(-20 * m_s, -20 * m_s, 20 * m_s, 20 * m_s)
                       : QRectF();
}

QRectF HeaderItem::boundingRect() const
{
    return m_bounds;
}

void HeaderItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_s <= 0)
        return;
    SheetHeader::paint(*painter, m_layout, m_ink);
}
