#include "Views/Toolbar/ToolItem.h"

#include "Drawing/PainterKit.h"
#include "Platform/SymbolBook.h"
#include "Support/Theme.h"
#include "Views/Motion/Transaction.h"
#include "Views/Shared/SheetContext.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>
#include <QThreadPool>

namespace {

// Em size of the symbol outlines per point of font size, as the stickers draw them.
constexpr double emPerPoint = 1.2;

} // namespace

ToolItem::ToolItem(SheetContext &context, const QString &symbol, std::function<void()> action, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_context(context)
    , m_symbol(symbol)
    , m_action(std::move(action))
    , m_animator(context.clock, [this] { refresh(); })
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    makeOutlineAhead();
}

ToolItem::ToolItem(SheetContext &context, const QString &symbol, std::function<void(QMenu &)> makeMenu,
                   QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_context(context)
    , m_symbol(symbol)
    , m_makeMenu(std::move(makeMenu))
    , m_animator(context.clock, [this] { refresh(); })
{
    setAcceptHoverEvents(false); // a menu shows no hover
    setAcceptedMouseButtons(Qt::LeftButton);
    makeOutlineAhead();
}

ToolItem::~ToolItem() = default;

void ToolItem::setSymbol(const QString &symbol)
{
    if (symbol != m_symbol) {
        m_symbol = symbol;
        makeOutlineAhead();
        update();
    }
}

// The symbol's outline at its weight (unions of paths, which are slow) made on the looks' threads:
// the first frame that shows the tool finds it made.
void ToolItem::makeOutlineAhead() const
{
    m_context.looks.start(
        [symbol = m_symbol] { SymbolBook::shared().path(symbol, symbolPoints * emPerPoint, QFont::DemiBold); });
}

void ToolItem::setActive(bool active)
{
    if (active != m_active) {
        m_active = active;
        update();
    }
}

double ToolItem::presentedScale() const
{
    return 1 + 0.1 * m_animator.value(m_hover);
}

void ToolItem::refresh()
{
    const double scale = presentedScale();
    setTransform(QTransform::fromScale(scale, scale));
    update();
}

void ToolItem::setHovering(bool hovering)
{
    if (hovering == m_hovering || isMenu())
        return;
    if (hovering && m_context.journal)
        m_context.journal(QStringLiteral("survol : ") + m_symbol);
    m_hovering = hovering;
    Motion::with(Motion::Animation(AnimationSpec::spring(0.25, 0.6)),
                 [&] { m_animator.set(m_hover, hovering ? 1 : 0); });
    refresh();
}

void ToolItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    setHovering(true);
}

void ToolItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    setHovering(false);
}

void ToolItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->setAccepted(m_pressed);
    if (m_pressed && isMenu()) {
        m_pressed = false;
        click(); // a menu opens on the press
    }
}

void ToolItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Only a press taken here clicks: the press that closed a popup is not replayed to the tool.
    const bool clicked = m_pressed && shape().contains(event->pos());
    m_pressed = false;
    if (clicked)
        click();
}

void ToolItem::click()
{
    if (isMenu()) {
        // Popped up, not run: the press handler returns at once, and a choice made later runs its
        // entry's own action, whatever became of the tool meanwhile.
        auto *menu = new QMenu;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillMenu(*menu);
        const QRect below = globalRect();
        menu->popup(below.isEmpty() ? QCursor::pos() : below.bottomLeft() + QPoint(0, 2));
        return;
    }
    if (m_context.journal)
        m_context.journal(QStringLiteral("bouton : ") + m_symbol);
    if (m_action)
        m_action();
}

void ToolItem::fillMenu(QMenu &menu) const
{
    if (m_makeMenu)
        m_makeMenu(menu);
}

QRect ToolItem::globalRect() const
{
    if (!scene() || scene()->views().isEmpty())
        return {};
    const QGraphicsView *view = scene()->views().constFirst();
    const QPolygon onView = view->mapFromScene(mapToScene(boundingRect()));
    return QRect(view->viewport()->mapToGlobal(onView.boundingRect().topLeft()), onView.boundingRect().size());
}

QRectF ToolItem::boundingRect() const
{
    return QRectF(-side / 2, -side / 2, side, side);
}

QPainterPath ToolItem::shape() const
{
    QPainterPath disc;
    disc.addEllipse(boundingRect());
    return disc;
}

void ToolItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const double hover = m_animator.value(m_hover);
    if (m_active) {
        painter->setBrush(Color::festiveRed.toQColor());
        painter->drawEllipse(boundingRect());
    } else if (hover > 0) {
        QColor disc = m_primary;
        disc.setAlphaF(float(0.1 * std::min(hover, 1.0)));
        painter->setBrush(disc);
        painter->drawEllipse(boundingRect());
    }
    const QPainterPath glyph = PainterKit::nonZero(
        SymbolBook::shared().path(m_symbol, symbolPoints * emPerPoint, QFont::DemiBold));
    painter->fillPath(glyph, m_active ? QColor(Qt::white) : m_primary);
}
