#include "Views/Sheet/StatusBubbleItem.h"

#include "Views/Items/ItemTraits.h"

#include <QPainter>

namespace {

constexpr double spinnerInterval = 1.0 / 30;
// The card's shadow (radius 6, 3 down) reaches three standard deviations around it.
const QMarginsF shadowReach(10, 10, 10, 13);

} // namespace

StatusBubbleItem::StatusBubbleItem(const QString &text, bool showsSpinner, FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_text(text)
    , m_layout(StatusBubble::layout(text, showsSpinner))
    , m_bounds(QRectF(QPointF(0, 0), m_layout.size).marginsAdded(shadowReach))
{
    ItemTraits::takeNoHits(this);
    if (showsSpinner)
        m_spinner.emplace(clock, spinnerInterval, [this] { update(); }, !isVisible());
    else
        setCacheMode(DeviceCoordinateCache);
}

QRectF StatusBubbleItem::boundingRect() const
{
    return m_bounds;
}

void StatusBubbleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    StatusBubble::paint(*painter, m_text, m_spinner.has_value(), m_spinner ? m_spinner->time() : 0.0);
}

QVariant StatusBubbleItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged && m_spinner)
        m_spinner->setPaused(!value.toBool());
    return QGraphicsObject::itemChange(change, value);
}
