#include "Views/Sheet/PaperItem.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterBands.h"
#include "Drawing/PaperPainter.h"
#include "Views/Shared/ItemTraits.h"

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
    m_previous.reset();
    m_previousCache = QPixmap();
    m_mix = 1;
    if (style != m_style)
        m_cache = QPixmap();
    m_style = style;
    update();
}

void PaperItem::fadeTo(PaperStyle style)
{
    if (style == m_style)
        return;
    m_previous = m_style;
    std::swap(m_previousCache, m_cache); // the shown picture stays usable beneath
    m_cache = QPixmap();
    m_style = style;
    m_mix = 0;
    update();
}

void PaperItem::setMix(double mix)
{
    mix = std::isfinite(mix) ? std::clamp(mix, 0.0, 1.0) : 1.0;
    if (mix >= 1) {
        if (m_previous)
            setStyle(m_style);
        return;
    }
    if (mix == m_mix)
        return;
    m_mix = mix;
    update();
}

// The picture of the shown style is kept to be stretched while stretching.
void PaperItem::resized()
{
    m_previousCache = QPixmap();
    if (!m_stretching || m_previous)
        m_cache = QPixmap();
}

void PaperItem::setStretching(bool on)
{
    m_stretching = on;
    if (!on && !m_cache.isNull() && m_cacheSize != m_size) {
        m_cache = QPixmap();
        update();
    }
}

void PaperItem::setSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    m_shape = size.isEmpty() ? QPainterPath() : PaperPainter::outlinePath(size, m_fold);
    resized();
}

void PaperItem::setFold(double fold)
{
    fold = std::isfinite(fold) ? std::max(0.0, fold) : 0.0;
    if (fold == m_fold)
        return;
    prepareGeometryChange();
    m_fold = fold;
    m_shape = m_size.isEmpty() ? QPainterPath() : PaperPainter::outlinePath(m_size, m_fold);
    resized();
}

QRectF PaperItem::boundingRect() const
{
    return m_size.isEmpty() ? QRectF() : QRectF(QPointF(0, 0), m_size).marginsAdded(shadowReach());
}

QPainterPath PaperItem::shape() const
{
    return m_shape;
}

const QPixmap &PaperItem::picture(PaperStyle style, QPixmap &cache, double ratio)
{
    if (&cache == &m_cache && m_cacheSize != m_size)
        cache = QPixmap();
    if (cache.isNull() || cache.devicePixelRatio() != ratio) {
        if (&cache == &m_cache)
            m_cacheSize = m_size;
        const QRectF bounds = boundingRect();
        const QSize pixels(int(std::ceil(bounds.width() * ratio)), int(std::ceil(bounds.height() * ratio)));
        cache = QPixmap(pixels);
        cache.setDevicePixelRatio(ratio);
        cache.fill(Qt::transparent);
        QPainter painter(&cache);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-bounds.topLeft());
        const QRectF page(QPointF(0, 0), m_size);
        Layer::paint(painter, page.marginsAdded(reach(wideShadow)), 1, closeShadow, [&](QPainter &outer) {
            Layer::paint(outer, page, 1, wideShadow,
                         [&](QPainter &inner) { PaperPainter::paint(inner, style, m_size, m_fold); });
        });
    }
    return cache;
}

void PaperItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_size.isEmpty())
        return;
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPointF origin = boundingRect().topLeft();
    if (!m_previous) {
        if (m_stretching && !m_cache.isNull() && m_cacheSize != m_size && m_cache.devicePixelRatio() == ratio)
            paintStretched(*painter, m_cache);
        else
            PainterBands::drawPixmap(*painter, origin, picture(m_style, m_cache, ratio));
        return;
    }
    // Old and new blended by their shares, holes and shadows included: the sum of the two pictures
    // weighted (1 − mix) and mix.
    const QPixmap &before = picture(*m_previous, m_previousCache, ratio);
    const QPixmap &after = picture(m_style, m_cache, ratio);
    QPixmap blend(after.size());
    blend.setDevicePixelRatio(ratio);
    blend.fill(Qt::transparent);
    QPainter mixer(&blend);
    mixer.setOpacity(1 - m_mix);
    mixer.drawPixmap(0, 0, before);
    mixer.setCompositionMode(QPainter::CompositionMode_Plus);
    mixer.setOpacity(m_mix);
    mixer.drawPixmap(0, 0, after);
    mixer.end();
    PainterBands::drawPixmap(*painter, origin, blend);
}

// Everything of the paper but its shadows is in proportion to its width: the picture drawn at the
// last size, stretched from the page's corner, stands for it until it is drawn afresh.
void PaperItem::paintStretched(QPainter &painter, const QPixmap &kept) const
{
    const double ratio = m_size.width() / m_cacheSize.width();
    const QRectF drawn = QRectF(QPointF(0, 0), m_cacheSize).marginsAdded(shadowReach());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // a few frames of a drag: the fast copy
    painter.drawPixmap(QRectF(drawn.topLeft() * ratio, drawn.size() * ratio), kept, QRectF(kept.rect()));
    painter.restore();
}
