/*
 * Keeps the signature's text, scale and ink, and paints them through a kept look. Text and scale
 * changes go through relayout(), which renews the layout and the bounds; a new ink touches
 * neither. Text and ink also forget the look, while a new scale leaves it for m_look to judge.
 */
#include "Views/Sheet/SignatureItem.h"

#include "Views/Shared/ItemTraits.h"

#include <QPainter>

#include <algorithm>

SignatureItem::SignatureItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    ItemTraits::takeNoHits(this);
}

void SignatureItem::setText(const QString &signature)
{
    if (signature == m_text)
        return;
    m_text = signature;
    m_look.forget();
    relayout();
}

void SignatureItem::setSheetScale(double s)
{
    s = ItemTraits::drawableScale(s);
    if (s == m_s)
        return;
    m_s = s;
    relayout();
}

void SignatureItem::setInk(const QColor &ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    m_look.forget();
    update();
}

void SignatureItem::setStretching(bool on)
{
    m_look.setStretching(on);
    // The look may still be the one of an earlier scale, so it is painted again at the present
    // one.
    if (!on && m_look.isStale(m_s))
        update();
}

void SignatureItem::relayout()
{
    prepareGeometryChange();
    m_layout = m_s > 0 ? Signature::layout(m_text, m_s) : Signature::Layout{};
    // The pair is turned about its centre: its corners swing out by a fraction of its size.
    const QRectF r = m_layout.rect;
    // A layout of 100 × 40 at scale 2 gets a margin of 10 + 8 = 18 on each side.
    const double margin = 0.1 * std::max(r.width(), r.height()) + 4 * m_s;
    m_bounds = r.isNull() ? QRectF() : r.adjusted(-margin, -margin, margin, margin);
}

QRectF SignatureItem::boundingRect() const
{
    return m_bounds;
}

void SignatureItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_bounds.isNull())
        return;
    m_look.paint(*painter, m_bounds, m_s, [this](QPainter &p) { Signature::paint(p, m_layout, m_ink); });
}
