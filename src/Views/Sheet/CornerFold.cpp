/*
 * Draws the folded corner of the sheet and resizes the window when it is dragged. Hovering
 * animates a value from which present() derives the fold's scale and shadow. A press records the
 * mouse and the window's frame; moves and the release compute a new geometry from that record
 * through resizeTo(), which does nothing without one.
 */
#include "Views/Sheet/CornerFold.h"

#include "Drawing/FoldFlapPainter.h"
#include "Drawing/PaperLook.h"
#include "Model/Sheet.h"
#include "Support/Langue.h"
#include "Views/Shared/ItemTraits.h"
#include "Views/Shared/WindowRef.h"
#include "Views/Sheet/WindowGeometry.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

CornerFold::CornerFold(const WindowRef &window, FrameClock &clock,
                       std::function<void(const QString &)> journal, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_window(window)
    , m_journal(std::move(journal))
    , m_shadow(FoldFlapPainter::shadow(0))
    , m_animator(clock, [this] { present(); })
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(Langue::texte(QStringLiteral("Tire le coin pour agrandir ou réduire la feuille")));
    setTransformOriginPoint(0, 0);
}

void CornerFold::setSheetScale(double s)
{
    s = ItemTraits::drawableScale(s);
    // The position depends on the scale as well as the side, so it is set before the early return.
    setPos((Sheet::width - leg) * s, (Sheet::height - leg) * s);
    if (leg * s == m_side)
        return;
    prepareGeometryChange();
    m_side = leg * s;
}

void CornerFold::setStyle(PaperStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    update();
}

QRectF CornerFold::boundingRect() const
{
    if (m_side <= 0)
        return QRectF();
    // The shadow is painted outside the square and must lie within the bounds, or parts of it
    // would stay behind on repaint; shape() leaves it out, so the shadow takes no clicks.
    return QRectF(0, 0, m_side, m_side).marginsAdded(FoldFlapPainter::shadowReach());
}

QPainterPath CornerFold::shape() const
{
    QPainterPath square;
    square.addRect(QRectF(0, 0, m_side, m_side));
    return square;
}

void CornerFold::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    FoldFlapPainter::paint(*painter, QRectF(0, 0, m_side, m_side), PaperLook::backColor(m_style).toQColor(),
                           m_shadow);
}

void CornerFold::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    setHovering(true);
}

void CornerFold::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    setHovering(false);
}

void CornerFold::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_animator.set(m_hover, hovering ? 1 : 0, Motion::Animation(AnimationSpec::easeOut(0.15)));
    present();
}

void CornerFold::present()
{
    const double hover = m_animator.value(m_hover);
    // The scale runs from 1 at hover 0 to hoverScale at hover 1, growing right and down because
    // the transform origin is the top-left corner.
    setScale(1 + (hoverScale - 1) * hover);
    m_shadow = FoldFlapPainter::shadow(hover);
    update();
}

void CornerFold::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Accepting makes this item the mouse grabber, which is what brings it the moves and the
    // release.
    event->accept();
    m_grab.reset();
    const std::optional<QRect> frame = m_window.geometry();
    if (!frame)
        return;
    // Both values stay fixed for the whole drag: each move is measured from the press, so rounding
    // does not add up from step to step.
    m_grab = Grab{WindowRef::windowPoint(*event), *frame};
    if (m_journal)
        m_journal(QStringLiteral("coin corné attrapé"));
}

void CornerFold::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    resizeTo(WindowRef::windowPoint(*event));
}

void CornerFold::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The last position is applied before the grab is dropped; after the reset, resizeTo() would
    // ignore it.
    resizeTo(WindowRef::windowPoint(*event));
    m_grab.reset();
}

void CornerFold::resizeTo(QPointF mouse)
{
    if (!m_grab)
        return;
    const WindowGeometry::Resize r =
        WindowGeometry::cornerResize(m_grab->frame, m_grab->mouse, mouse, m_window.availableGeometry());
    m_window.setGeometry(r.geometry);
}
