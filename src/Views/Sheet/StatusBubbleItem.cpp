/*
 * Draws a status card and, for a card with a spinner, turns it without repainting the card. The
 * card is kept in a device cache, and the spinner is a child item that reads the time of the
 * card's own timeline. That timeline's frames reach spinnerFrame(), which updates the child when
 * the lead spoke has changed. Making the card closable lays it out again and accepts the left
 * button, so that a press and a release on it end in clicked().
 */
#include "Views/Sheet/StatusBubbleItem.h"

#include "Views/Shared/ItemTraits.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

constexpr double spinnerInterval = 1.0 / 30;
// The card's shadow (radius 6, 3 down) reaches three standard deviations around it.
const QMarginsF shadowReach(10, 10, 10, 13);
// The spokes' round caps and antialiasing, around the spinner's square.
const QMarginsF spinnerReach(2, 2, 2, 2);

} // namespace

// The spinner above its card: repainted alone, and only when its lead spoke steps.
class StatusBubbleItem::SpinnerItem final : public QGraphicsItem {
public:
    // The timeline belongs to the parent card and is held by reference: the card's m_spinner must
    // stay filled for as long as this child can paint.
    SpinnerItem(const Timeline &timeline, const QString &text, QGraphicsItem *parent)
        : QGraphicsItem(parent), m_timeline(timeline), m_text(text)
    {
        ItemTraits::takeNoHits(this);
    }

    QRectF boundingRect() const override { return m_bounds; }
    void setBounds(const QRectF &bounds)
    {
        prepareGeometryChange();
        m_bounds = bounds;
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // The place the whole bubble would give it on this device.
        const QPaintDevice *device = painter->device();
        const int dpi = device ? device->logicalDpiY() : 0;
        // The layout is kept from one frame to the next and made again only for a device with
        // another logical DPI, so a spoke step does not lay the text out again.
        if (!m_layout || dpi != m_dpi) {
            m_layout = StatusBubble::layout(m_text, true, device);
            m_dpi = dpi;
        }
        StatusBubble::paintSpinner(*painter, *m_layout, m_timeline.time());
    }

private:
    const Timeline &m_timeline;
    QString m_text;
    QRectF m_bounds;
    std::optional<StatusBubble::Layout> m_layout;
    int m_dpi = 0;
};

StatusBubbleItem::StatusBubbleItem(const QString &text, bool showsSpinner, FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_text(text)
    , m_layout(StatusBubble::layout(text, showsSpinner))
    , m_bounds(QRectF(QPointF(0, 0), m_layout.size).marginsAdded(shadowReach))
{
    ItemTraits::takeNoHits(this);
    // The card and its text stay as painted; a spinner turns above them.
    setCacheMode(DeviceCoordinateCache);
    if (!showsSpinner)
        return;
    // Takes the visibility as it is now; later changes reach the timeline through itemChange().
    m_spinner.emplace(clock, spinnerInterval, [this] { spinnerFrame(); }, !isVisible());
    m_spinnerItem = new SpinnerItem(*m_spinner, text, this);
    m_spinnerItem->setBounds(m_layout.spinner.marginsAdded(spinnerReach));
    m_spoke = Spinner::leadSpoke(m_spinner->time());
}

StatusBubbleItem::~StatusBubbleItem() = default;

QRectF StatusBubbleItem::boundingRect() const
{
    return m_bounds;
}

void StatusBubbleItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    StatusBubble::paintCard(*painter, m_text, m_spinner.has_value(), m_closable);
    if (m_closable)
        StatusBubble::paintCloseMark(*painter, m_layout.size);
}

void StatusBubbleItem::setClosable()
{
    // Must come before the new bounds: the scene has to know the old ones to clear and index the
    // item rightly.
    prepareGeometryChange();
    m_closable = true;
    m_layout = StatusBubble::layout(m_text, m_spinner.has_value(), nullptr, true);
    m_bounds = QRectF(QPointF(0, 0), m_layout.size).marginsAdded(shadowReach);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
    update();
}

void StatusBubbleItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The bounds include the shadow, the click area does not: a press at x = -5 is inside the
    // bounds but is refused, and goes on to what lies below.
    event->setAccepted(QRectF(QPointF(0, 0), m_layout.size).contains(event->pos()));
}

void StatusBubbleItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // A pointer that has left the card before the release calls the click off.
    if (QRectF(QPointF(0, 0), m_layout.size).contains(event->pos()))
        emit clicked();
}

void StatusBubbleItem::spinnerFrame()
{
    if (!m_spinnerItem)
        return; // still being made
    const int spoke = Spinner::leadSpoke(m_spinner->time());
    // Several frames can fall on the same spoke; they cost no repaint.
    if (spoke == m_spoke)
        return;
    m_spoke = spoke;
    m_spinnerItem->update();
}

QVariant StatusBubbleItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged && m_spinner)
        m_spinner->setPaused(!value.toBool());
    return QGraphicsObject::itemChange(change, value);
}
