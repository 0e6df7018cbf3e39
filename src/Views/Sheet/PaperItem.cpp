#include "Views/Sheet/PaperItem.h"

#include "Drawing/Layer.h"
#include "Drawing/PaperPainter.h"
#include "Views/Sheet/ItemTraits.h"

#include <QPainter>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace {

// A wide soft shadow below the paper, then a close thin one under the paper and the first shadow.
const Layer::Shadow wideShadow{QColor::fromRgbF(0, 0, 0, 0.3f), 12, QPointF(0, 7)};
const Layer::Shadow closeShadow{QColor::fromRgbF(0, 0, 0, 0.12f), 2, QPointF(0, 1)};

// Where a layer's content with that shadow can reach: three standard deviations (half the radius)
// around the content and its offset copy.
QMarginsF reach(const Layer::Shadow &shadow)
{
    const double margin = std::ceil(1.5 * shadow.radius);
    return QMarginsF(margin + std::max(0.0, -shadow.offset.x()), margin + std::max(0.0, -shadow.offset.y()),
                     margin + std::max(0.0, shadow.offset.x()), margin + std::max(0.0, shadow.offset.y()));
}

} // namespace

QMarginsF PaperItem::shadowReach()
{
    return reach(wideShadow) + reach(closeShadow);
}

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
    return m_size.isEmpty() ? QRectF() : QRectF(QPointF(0, 0), m_size).marginsAdded(shadowReach());
}

QPainterPath PaperItem::shape() const
{
    return m_shape;
}

const QPixmap &PaperItem::picture(double ratio)
{
    if (m_cache.isNull() || m_cache.devicePixelRatio() != ratio) {
        const QRectF bounds = boundingRect();
        const QSize pixels(int(std::ceil(bounds.width() * ratio)), int(std::ceil(bounds.height() * ratio)));
        m_cache = QPixmap(pixels);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        QPainter painter(&m_cache);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-bounds.topLeft());
        const QRectF page(QPointF(0, 0), m_size);
        Layer::paint(painter, page.marginsAdded(reach(wideShadow)), 1, closeShadow, [&](QPainter &outer) {
            Layer::paint(outer, page, 1, wideShadow,
                         [&](QPainter &inner) { PaperPainter::paint(inner, m_style, m_size, m_fold); });
        });
    }
    return m_cache;
}

void PaperItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_size.isEmpty())
        return;
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(boundingRect().topLeft(), picture(ratio));
}
