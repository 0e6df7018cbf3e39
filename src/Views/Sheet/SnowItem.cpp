#include "Views/Sheet/SnowItem.h"

#include "Drawing/SnowPainter.h"
#include "Views/Sheet/ItemTraits.h"

#include <QPainter>

namespace {

constexpr AnimationSpec fade = AnimationSpec::easeInOut(0.3);

} // namespace

SnowItem::SnowItem(FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_timeline(clock, SnowSchedule::interval(true), [this] { update(); }, true)
    , m_presence(*this, clock, Transition::opacity(), false, [this] { updateTimeline(); })
{
    ItemTraits::takeNoHits(this);
}

void SnowItem::setSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
}

void SnowItem::setSnowing(bool on, bool animated)
{
    m_presence.setPresent(on, animated ? Motion::Animation(fade) : Motion::Animation());
}

void SnowItem::setMotionAllowed(bool allowed)
{
    m_motionAllowed = allowed;
    updateTimeline();
}

void SnowItem::setWindowActive(bool active)
{
    m_timeline.setMinimumInterval(SnowSchedule::interval(active));
}

void SnowItem::updateTimeline()
{
    m_timeline.setPaused(!(isVisible() && m_motionAllowed));
}

QRectF SnowItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void SnowItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    SnowPainter::paint(*painter, m_size, m_timeline.time());
}
