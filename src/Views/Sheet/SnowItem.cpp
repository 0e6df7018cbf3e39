#include "Views/Sheet/SnowItem.h"

#include "Drawing/SnowPainter.h"
#include "Views/Items/ItemTraits.h"

#include <cmath>


namespace {

constexpr AnimationSpec fade = AnimationSpec::easeInOut(0.3);

} // namespace

// One flake, its centre at the item's origin.
class SnowItem::Flake final : public QGraphicsItem {
public:
    Flake(int index, QGraphicsItem *parent) : QGraphicsItem(parent), m_index(index)
    {
        ItemTraits::takeNoHits(this);
    }

    // Where the flake is at time t over a page of that size.
    void place(QSizeF size, double t)
    {
        const SnowPainter::Flake flake = SnowPainter::flake(m_index, size);
        if (!(flake == m_flake)) {
            prepareGeometryChange();
            m_flake = flake;
        }
        // On whole points of the page: a flake that has not moved by one shows the same and costs
        // no repaint (the slower ones move a point every other frame).
        const QPointF exact = SnowPainter::position(flake, size, t);
        const QPointF at(std::round(exact.x()), std::round(exact.y()));
        const double visible = SnowPainter::fade(at.y(), size.height());
        if (visible != m_visible) {
            m_visible = visible;
            update();
        }
        setPos(at);
    }

    QRectF boundingRect() const override { return SnowPainter::flakeBounds(m_flake, QPointF(0, 0)); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        SnowPainter::paintFlake(*painter, m_flake, QPointF(0, 0), m_visible);
    }

private:
    int m_index;
    SnowPainter::Flake m_flake;
    double m_visible = 0;
};

SnowItem::SnowItem(FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_timeline(clock, SnowSchedule::interval(true), [this] { placeFlakes(); }, true)
    , m_presence(*this, clock, Transition::opacity(), false, [this] { updateTimeline(); })
{
    ItemTraits::takeNoHits(this);
    setFlag(ItemHasNoContents);
    for (int i = 0; i < SnowPainter::flakeCount; ++i)
        m_flakes.push_back(new Flake(i, this));
}

void SnowItem::placeFlakes()
{
    for (Flake *flake : m_flakes)
        flake->place(m_size, m_timeline.time());
}

void SnowItem::setSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    placeFlakes();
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

void SnowItem::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}
