#include "Views/Sheet/SnowItem.h"

#include "Views/Shared/ItemTraits.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

constexpr AnimationSpec fade = AnimationSpec::easeInOut(0.3);

} // namespace

SnowItem::SnowItem(FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_flakes(std::size_t(SnowPainter::flakeCount))
    , m_timeline(clock, SnowSchedule::interval(true), [this] { placeFlakes(); }, true)
    , m_presence(*this, clock, Transition::opacity(), false, [this] { updateTimeline(); })
{
    ItemTraits::takeNoHits(this);
    setFlag(ItemUsesExtendedStyleOption); // the exposed rectangle: flakes outside it are left out
}

// On whole points of the page: a flake that has not moved by one shows the same and costs no
// repaint (the slower ones move a point every other frame). A moved flake repaints the rectangle it
// left and took, straight on the views: an item's own updates merge into one rectangle around them,
// and the scene's update() paints at once, before it has taken in what other items moved in the
// same frame, whose old places would then stay on screen.
void SnowItem::placeFlakes()
{
    const double t = m_timeline.time();
    std::vector<QRectF> moved; // in the scene
    for (Placed &placed : m_flakes) {
        const QPointF exact = SnowPainter::position(placed.flake, m_size, t);
        const QPointF at(std::round(exact.x()), std::round(exact.y()));
        const double visible = SnowPainter::fade(at.y(), m_size.height());
        if (at == placed.at && visible == placed.visible)
            continue;
        if (visible > 0 || placed.visible > 0)
            moved.push_back(mapRectToScene(SnowPainter::flakeBounds(placed.flake, placed.at) |
                                           SnowPainter::flakeBounds(placed.flake, at)));
        placed.at = at;
        placed.visible = visible;
    }
    if (!moved.empty() && isVisible() && scene())
        repaintOnViews(moved);
}

void SnowItem::repaintOnViews(const std::vector<QRectF> &sceneRects) const
{
    for (QGraphicsView *view : scene()->views()) {
        const QTransform toView = view->viewportTransform();
        QRegion region;
        for (const QRectF &rect : sceneRects) // with the view's own margin for antialiasing
            region += toView.mapRect(rect).toAlignedRect().adjusted(-2, -2, 2, 2);
        view->viewport()->update(region);
    }
}

void SnowItem::setSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    for (std::size_t i = 0; i < m_flakes.size(); ++i)
        m_flakes[i].flake = SnowPainter::flake(int(i), size);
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

QPointF SnowItem::flakePosition(int i) const
{
    return i >= 0 && i < int(m_flakes.size()) ? m_flakes[std::size_t(i)].at : QPointF();
}

QRectF SnowItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void SnowItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF exposed = option ? option->exposedRect : boundingRect();
    for (std::size_t i = 0; i < m_flakes.size(); ++i) {
        const Placed &placed = m_flakes[i];
        if (placed.visible > 0 && exposed.intersects(SnowPainter::flakeBounds(placed.flake, placed.at)))
            m_sprites.paint(*painter, int(i), placed.flake, placed.at, placed.visible);
    }
}
