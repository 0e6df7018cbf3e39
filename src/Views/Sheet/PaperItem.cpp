#include "Views/Sheet/PaperItem.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterBands.h"
#include "Drawing/PaperPainter.h"
#include "Support/FutureHandOff.h"
#include "Views/Shared/ItemTraits.h"

#include <QPainter>
#include <QPaintDevice>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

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

// The paper of size over its two shadows, drawn from the corner of bounds (the item's bounding rectangle).
void drawPaper(QPainter &painter, const QRectF &bounds, PaperStyle style, QSizeF size, double fold)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-bounds.topLeft());
    const QRectF page(QPointF(0, 0), size);
    Layer::paint(painter, page.marginsAdded(reach(wideShadow)), 1, closeShadow, [&](QPainter &outer) {
        Layer::paint(outer, page, 1, wideShadow,
                     [&](QPainter &inner) { PaperPainter::paint(inner, style, size, fold); });
    });
}

QSize pixelsOf(const QRectF &bounds, double ratio)
{
    return {int(std::ceil(bounds.width() * ratio)), int(std::ceil(bounds.height() * ratio))};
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
    dropAheadUnlike(style);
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
    dropAheadUnlike(style);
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
    m_ahead.reset();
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
        if (takeAhead(style, ratio, cache))
            return cache;
        const QRectF bounds = boundingRect();
        cache = QPixmap(pixelsOf(bounds, ratio));
        cache.setDevicePixelRatio(ratio);
        cache.fill(Qt::transparent);
        QPainter painter(&cache);
        drawPaper(painter, bounds, style, m_size, m_fold);
    }
    return cache;
}

void PaperItem::paintAhead(PaperStyle style, double ratio, QThreadPool &pool)
{
    const Ahead asked{style, m_size, m_fold, ratio, QImage()};
    const bool shown =
        style == m_style && !m_cache.isNull() && m_cacheSize == m_size && m_cache.devicePixelRatio() == ratio;
    if (m_size.isEmpty() || shown || (m_ahead && m_ahead->isFor(asked)))
        return;
    m_ahead = asked;
    QFuture<QImage> painting =
        QtConcurrent::run(&pool, [bounds = boundingRect(), style, size = m_size, fold = m_fold, ratio] {
            QImage image(pixelsOf(bounds, ratio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            drawPaper(painter, bounds, style, size, fold);
            painter.end();
            return image;
        });
    FutureHandOff::whenFinished(std::move(painting), this, [this, asked](QImage image) {
        // Kept only while still awaited: nothing else asked, nor painted here meanwhile.
        if (m_ahead && m_ahead->image.isNull() && m_ahead->isFor(asked))
            m_ahead->image = std::move(image);
    });
}

bool PaperItem::takeAhead(PaperStyle style, double ratio, QPixmap &cache)
{
    if (!m_ahead || m_ahead->style != style)
        return false;
    const bool fits = !m_ahead->image.isNull() && m_ahead->isFor({style, m_size, m_fold, ratio, QImage()});
    if (fits) {
        cache = QPixmap::fromImage(std::move(m_ahead->image));
        cache.setDevicePixelRatio(ratio);
    }
    m_ahead.reset(); // taken, or painted here instead
    return fits;
}

void PaperItem::dropAheadUnlike(PaperStyle style)
{
    if (m_ahead && m_ahead->style != style)
        m_ahead.reset();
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
