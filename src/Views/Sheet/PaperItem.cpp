#include "Views/Sheet/PaperItem.h"

#include "Drawing/PaperPainter.h"
#include "Views/Sheet/ItemTraits.h"

#include <QPainter>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

PaperItem::PaperItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    ItemTraits::takeNoHits(this);
}

void PaperItem::setStyle(PaperStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_cache = QPixmap();
    update();
}

void PaperItem::setSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    m_shape = size.isEmpty() ? QPainterPath() : PaperPainter::outlinePath(size, m_fold);
    m_cache = QPixmap();
}

void PaperItem::setFold(double fold)
{
    fold = std::isfinite(fold) ? std::max(0.0, fold) : 0.0;
    if (fold == m_fold)
        return;
    prepareGeometryChange();
    m_fold = fold;
    m_shape = m_size.isEmpty() ? QPainterPath() : PaperPainter::outlinePath(m_size, m_fold);
    m_cache = QPixmap();
}

QRectF PaperItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

QPainterPath PaperItem::shape() const
{
    return m_shape;
}

const QPixmap &PaperItem::picture(double ratio)
{
    if (m_cache.isNull() || m_cache.devicePixelRatio() != ratio) {
        const QSize pixels(int(std::ceil(m_size.width() * ratio)), int(std::ceil(m_size.height() * ratio)));
        m_cache = QPixmap(pixels);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        QPainter painter(&m_cache);
        painter.setRenderHint(QPainter::Antialiasing);
        PaperPainter::paint(painter, m_style, m_size, m_fold);
    }
    return m_cache;
}

void PaperItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_size.isEmpty())
        return;
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QPointF(0, 0), picture(ratio));
}
