#include "Views/Sticker/StickerItem.h"

#include "Views/Sheet/SheetContext.h"

#include <QPainter>

StickerItem::StickerItem(SheetContext &context, const QUuid &id, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_context(context)
    , m_id(id)
{
}

StickerItem::~StickerItem() = default;

void StickerItem::show(const Sticker &sticker, double s, const AnimationSpec &)
{
    prepareGeometryChange();
    m_sticker = sticker;
    m_s = s;
    const double side = sticker.size * s;
    setPos(sticker.center.x * s, sticker.center.y * s);
    m_bounds = QRectF(-side / 2, -side / 2, side, side);
}

QRectF StickerItem::boundingRect() const
{
    return m_bounds;
}

QPainterPath StickerItem::shape() const
{
    QPainterPath path;
    path.addEllipse(m_bounds);
    return path;
}

void StickerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Until the sticker glyph is drawn: a plain disc.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(230, 180, 40));
    painter->drawEllipse(m_bounds);
}
