/*
 * Lays the hint out for the sheet scale and draws it through a kept look, which a new ink discards
 * and a stretch may reuse.
 */
#include "Views/Sheet/EmptyHintItem.h"

#include "Views/Shared/ItemTraits.h"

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
    // Antialiasing spills the border's edge by up to a pixel whatever the scale.
    const double margin = 2 + 2 * s;
    // At s = 0.5 the box grows by 3 on each side; at scale 0 the bounds are empty and paint
    // returns before it uses the layout.
    m_bounds = s > 0 ? m_layout.box.adjusted(-margin, -margin, margin, margin) : QRectF();
}

void EmptyHintItem::setInk(const QColor &ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    m_look.forget();
    update();
}

void EmptyHintItem::setStretching(bool on)
{
    m_look.setStretching(on);
    // A look that still fits the scale needs no repaint.
    if (!on && m_look.isStale(m_s))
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
    m_look.paint(*painter, m_bounds, m_s, [this](QPainter &p) { EmptyHint::paint(p, m_layout, m_ink); });
}
