#include "Views/Gift/GiftItem.h"

#include "Drawing/GiftPainter.h"
#include "Model/ImageCache.h"
#include "Views/Sheet/SheetContext.h"

#include <QPainter>

#include <algorithm>

GiftItem::GiftItem(SheetContext &context, const QUuid &id, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_context(context)
    , m_id(id)
{
}

GiftItem::~GiftItem() = default;

void GiftItem::show(const WishItem &item, double s, const AnimationSpec &)
{
    prepareGeometryChange();
    m_item = item;
    m_s = s;
    m_picture = m_context.images.image(item.imageFile).value_or(QImage());
    const QSizeF frame = GiftGeometry(item, s).frame;
    setPos(item.center.x * s - frame.width() / 2, item.center.y * s - frame.height() / 2);
    // Room for the turn, the caption and the tape around the frame.
    const double margin = std::max(frame.width(), frame.height()) * 0.6 + 60 * s;
    m_bounds = QRectF(QPointF(0, 0), frame).adjusted(-margin, -margin, margin, margin);
}

QRectF GiftItem::boundingRect() const
{
    return m_bounds;
}

QPainterPath GiftItem::shape() const
{
    QPainterPath path;
    path.addRect(m_bounds);
    return path;
}

void GiftItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    paintGift(*painter, m_item, m_picture.isNull() ? nullptr : &m_picture, Qt::black, m_s, GiftPose::resting());
}
