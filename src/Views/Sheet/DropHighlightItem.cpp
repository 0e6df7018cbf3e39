#include "Views/Sheet/DropHighlightItem.h"

#include "Drawing/DropHighlight.h"
#include "Views/Shared/ItemTraits.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr AnimationSpec fade = AnimationSpec::easeInOut(0.25);
constexpr double frameInterval = 1.0 / 30;

} // namespace

// The capsule with its shadow: it changes only with the page, so it is drawn once per size and pixel
// ratio and copied after that, also while the highlight grows in or out.
class DropHighlightItem::Label final : public QGraphicsItem {
public:
    explicit Label(QGraphicsItem *parent) : QGraphicsItem(parent) { ItemTraits::takeNoHits(this); }

    void setPage(QSizeF size, double s)
    {
        prepareGeometryChange();
        m_size = size;
        m_s = s;
        m_picture = QPixmap();
        const QRectF capsule = s > 0 ? DropHighlight::labelRect(size, s) : QRectF();
        // The shadow reaches three standard deviations (half its radius) around the offset capsule.
        const double reach = 1.5 * 8 * s + 3 * s + 2;
        m_bounds = capsule.isEmpty() ? QRectF() : QRectF(capsule.adjusted(-reach, -reach, reach, reach).toAlignedRect());
    }

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        if (m_bounds.isEmpty())
            return;
        const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio) {
            m_picture = QPixmap((m_bounds.size() * ratio).toSize() + QSize(1, 1));
            m_picture.setDevicePixelRatio(ratio);
            m_picture.fill(Qt::transparent);
            QPainter p(&m_picture);
            p.translate(-m_bounds.topLeft());
            DropHighlight::paintLabel(p, m_size, m_s);
        }
        painter->drawPixmap(m_bounds.topLeft(), m_picture);
    }

private:
    QSizeF m_size;
    double m_s = 0;
    QRectF m_bounds;
    QPixmap m_picture;
};

// One side of the marching border: the part of it that lies in its band.
class DropHighlightItem::Band final : public QGraphicsItem {
public:
    explicit Band(DropHighlightItem &owner) : QGraphicsItem(&owner), m_owner(owner)
    {
        ItemTraits::takeNoHits(this);
    }

    void setRect(const QRectF &rect)
    {
        prepareGeometryChange();
        m_rect = rect;
    }

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setClipRect(m_rect, Qt::IntersectClip);
        DropHighlight::paintBorder(*painter, m_owner.m_size, m_owner.m_s, m_owner.m_timeline.time());
    }

private:
    const DropHighlightItem &m_owner;
    QRectF m_rect;
};

DropHighlightItem::DropHighlightItem(FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_label(new Label(this))
    , m_timeline(clock, frameInterval, [this] {
        for (Band *band : m_bands)
            band->update();
    }, true)
    , m_presence(*this, clock, Transition::scaled(0.98), false,
                 [this] { m_timeline.setPaused(!isVisible()); })
{
    ItemTraits::takeNoHits(this);
    setFlag(ItemHasNoContents);
    for (int i = 0; i < 4; ++i)
        m_bands.push_back(new Band(*this));
}

DropHighlightItem::~DropHighlightItem() = default;

void DropHighlightItem::setPage(QSizeF size, double s)
{
    size = ItemTraits::drawableSize(size);
    s = ItemTraits::drawableScale(s);
    if (size == m_size && s == m_s)
        return;
    prepareGeometryChange();
    m_size = size;
    m_s = s;
    m_label->setPage(size, s);
    // The border's stroke lies between 12·s and 15·s inside the frame, its corners turning within
    // 28·s of it; a pixel more on each side for the antialiased edge and the round caps.
    const double near = 12 * s - 2, far = 28 * s + 2, thick = 15 * s + 2;
    const double w = size.width(), h = size.height();
    const bool room = w > 2 * far && h > 2 * far;
    const QRectF bands[] = {
        {near, near, w - 2 * near, far - near},          // top, with both corners
        {near, h - far, w - 2 * near, far - near},       // bottom
        {near, far, thick - near, h - 2 * far},          // left
        {w - thick, far, thick - near, h - 2 * far},     // right
    };
    for (int i = 0; i < 4; ++i)
        m_bands[std::size_t(i)]->setRect(room ? bands[i] : (i == 0 ? QRectF(QPointF(0, 0), size) : QRectF()));
    setTransformOriginPoint(boundingRect().center());
}

void DropHighlightItem::setTargeted(bool targeted)
{
    m_presence.setPresent(targeted, Motion::Animation(fade));
}

QRectF DropHighlightItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void DropHighlightItem::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}
