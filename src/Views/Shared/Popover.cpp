/*
 * Places, sizes and paints a popup panel whose arrow points at an anchor rectangle. popUp() stores
 * the anchor and the preferred side, then fit() measures the popup, asks place() for a position
 * and sets margins and geometry; paintEvent() draws from the stored placement. A layout request
 * while the popup is open runs fit() again, so the panel follows its content. m_open pairs an
 * opening with one closed() signal, sent from hideEvent() or, failing that, from the destructor.
 */
#include "Views/Shared/Popover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int m = Popover::shadowMargin;

bool vertical(Popover::Side side)
{
    return side == Popover::Side::below || side == Popover::Side::above;
}

Popover::Side opposite(Popover::Side side)
{
    switch (side) {
    case Popover::Side::below: return Popover::Side::above;
    case Popover::Side::above: return Popover::Side::below;
    case Popover::Side::right: return Popover::Side::left;
    case Popover::Side::left: break;
    }
    return Popover::Side::right;
}

// Free space between the anchor and the screen's edge on that side.
int room(const QRect &anchor, const QRect &screen, Popover::Side side)
{
    // QRect's right() and bottom() name the last pixel inside, so the difference is the exact free
    // count: an anchor ending at row 69 on a screen ending at row 799 leaves 730 rows.
    switch (side) {
    case Popover::Side::below: return screen.bottom() - anchor.bottom();
    case Popover::Side::above: return anchor.top() - screen.top();
    case Popover::Side::right: return screen.right() - anchor.right();
    case Popover::Side::left: break;
    }
    return anchor.left() - screen.left();
}

// Space the visible panel needs on that side: its depth (without the shadow) and the gap.
int need(const QSize &size, Popover::Side side)
{
    // The shadow may hang off the screen, so both its margins come off: a popup 120 high needs 120
    // - 16 + 2 = 106 pixels.
    return (vertical(side) ? size.height() : size.width()) - 2 * m + Popover::gap;
}

// The popup's origin on the main axis, its arrow's tip Popover::gap away from the anchor.
int mainOrigin(const QRect &anchor, const QSize &size, Popover::Side side)
{
    // The tip lies shadowMargin inside the popup. Below an anchor whose last row is 69, the origin
    // is 69 + 1 + 2 - 8 = 64, which puts the tip at 72, two pixels past the anchor's end at 70.
    switch (side) {
    case Popover::Side::below: return anchor.bottom() + 1 + Popover::gap - m;
    case Popover::Side::above: return anchor.top() - Popover::gap - (size.height() - m);
    case Popover::Side::right: return anchor.right() + 1 + Popover::gap - m;
    case Popover::Side::left: break;
    }
    return anchor.left() - Popover::gap - (size.width() - m);
}

} // namespace

Popover::Placement Popover::place(const QRect &anchor, const QSize &size, const QRect &screen, Side preferred)
{
    Side side = preferred;
    // When neither side fits, the preferred one stays unless the opposite has strictly more room.
    // Opposite sides share an axis, so the measured size still holds after a flip.
    if (need(size, side) > room(anchor, screen, side)) {
        const Side other = opposite(side);
        if (need(size, other) <= room(anchor, screen, other) || room(anchor, screen, other) > room(anchor, screen, side))
            side = other;
    }
    const bool down = vertical(side);
    const int extent = down ? size.width() : size.height();
    const int screenStart = down ? screen.left() : screen.top();
    const int screenEnd = (down ? screen.right() : screen.bottom()) + 1;
    const int anchorMiddle = down ? anchor.center().x() : anchor.center().y();
    // Slide along the edge so that the panel (not its shadow) stays on screen; the start wins.
    const int cross = std::max(std::min(anchorMiddle - extent / 2, screenEnd - extent + m), screenStart - m);
    const int inset = m + cornerRadius + arrowHalfWidth;
    // With an extent of 200, an anchor middle at 50 and a screen starting at 0, cross is held at
    // -8 and the arrow goes to 58. It keeps 28 pixels from either end, clear of the rounded
    // corners; on a popup too short for both limits the outer max lets the first one win.
    const int arrowAt = std::max(inset, std::min(anchorMiddle - cross, extent - inset));
    const int along = mainOrigin(anchor, size, side);
    return {down ? QPoint(cross, along) : QPoint(along, cross), side, arrowAt};
}

QPalette Popover::lightPalette()
{
    const QColor panel(251, 250, 247);
    const QColor ink(28, 28, 30);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window; the last is what paintEvent() fills the panel with.
    QPalette palette(ink, QColor(238, 237, 234), QColor(255, 255, 255), QColor(160, 158, 154),
                     QColor(200, 198, 194), ink, QColor(255, 255, 255), QColor(255, 255, 255), panel);
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::AlternateBase, QColor(244, 243, 240));
    palette.setColor(QPalette::Highlight, QColor(64, 128, 214));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 110));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 240));
    palette.setColor(QPalette::ToolTipText, ink);
    palette.setColor(QPalette::Link, QColor(40, 96, 196));
    // Must come after the calls above: setColor() without a group writes every group, and would
    // overwrite these disabled colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0, 0, 0, 90));
    return palette;
}

Popover::Popover(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    // The outside press that closes the popup is not passed on to the widget under it.
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(lightPalette());
    applyMargins(Side::below);
}

Popover::~Popover()
{
    // A hide during QWidget's own destruction no longer reaches this class's hideEvent(), so a
    // popup destroyed while open reports its closing here.
    if (m_open) {
        m_open = false;
        emit closed();
    }
}

void Popover::applyMargins(Side side)
{
    const int a = arrowLength;
    // The edge facing the anchor also makes room for the arrow: on the below side the top margin
    // is 8 + 9 = 17 and the others are 8.
    setContentsMargins(m + (side == Side::right ? a : 0), m + (side == Side::below ? a : 0),
                       m + (side == Side::left ? a : 0), m + (side == Side::above ? a : 0));
}

QSize Popover::sizeFor(Side side)
{
    // The margins count in the layout's size hint, so they are set before measuring; polishing
    // first lets the style settle fonts and metrics.
    applyMargins(side);
    ensurePolished();
    if (layout())
        layout()->activate();
    return sizeHint().expandedTo(minimumSizeHint()).expandedTo(minimumSize());
}

void Popover::popUp(const QRect &anchorGlobal, Side preferred)
{
    m_anchor = anchorGlobal;
    m_preferred = preferred;
    fit();
    // Set before show(), so that a layout request arriving during the showing already refits the
    // popup.
    m_open = true;
    show();
    update();
}

void Popover::fit()
{
    QScreen *screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(m_anchor.center(), QSize(1, 1));
    const QSize size = sizeFor(m_preferred);
    m_placement = place(m_anchor, size, available, m_preferred);
    // place() may have flipped the side: the arrow's room then moves to the other edge while the
    // total size stays the same.
    applyMargins(m_placement.side);
    setGeometry(QRect(m_placement.topLeft, size));
}

bool Popover::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // The content grew or shrank while open: the arrow stays on the anchor.
    if (event->type() == QEvent::LayoutRequest && m_open && !m_fitting) {
        // Keeps a layout request delivered during fit() from starting another fit inside it.
        m_fitting = true;
        fit();
        update();
        m_fitting = false;
    }
    return handled;
}

void Popover::paintEvent(QPaintEvent *)
{
    const Side side = m_placement.side;
    const QRectF outer = QRectF(rect()).adjusted(m, m, -m, -m);
    const qreal a = arrowLength;
    const QRectF body = outer.adjusted(side == Side::right ? a : 0, side == Side::below ? a : 0,
                                       side == Side::left ? -a : 0, side == Side::above ? -a : 0);
    QPainterPath panel;
    panel.addRoundedRect(body, cornerRadius, cornerRadius);
    const qreal at = m_placement.arrowAt;
    const qreal h = arrowHalfWidth;
    QPolygonF arrow;
    switch (side) {
    // The arrow's base reaches one pixel into the body, so that the union below joins them into
    // one outline without a seam.
    case Side::below: arrow << QPointF(at - h, body.top() + 1) << QPointF(at, outer.top()) << QPointF(at + h, body.top() + 1); break;
    case Side::above: arrow << QPointF(at - h, body.bottom() - 1) << QPointF(at, outer.bottom()) << QPointF(at + h, body.bottom() - 1); break;
    case Side::right: arrow << QPointF(body.left() + 1, at - h) << QPointF(outer.left(), at) << QPointF(body.left() + 1, at + h); break;
    case Side::left: arrow << QPointF(body.right() - 1, at - h) << QPointF(outer.right(), at) << QPointF(body.right() - 1, at + h); break;
    }
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    panel = panel.united(tip).simplified();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow: widening strokes of falling strength, a little below the panel.
    p.translate(0, 1.5);
    // From i = 6 (width 12, alpha 9) down to i = 1 (width 2, alpha 24), the strokes pile up
    // darkest at the edge. The widest reaches 6 pixels out, 7.5 at the bottom with the shift,
    // which stays within the 8-pixel margin.
    for (int i = m - 2; i >= 1; --i) {
        p.setPen(QPen(QColor(0, 0, 0, 3 + (m - i) * 3), 2.0 * i, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(panel);
    }
    p.translate(0, -1.5);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    p.setBrush(palette().color(QPalette::Window));
    p.drawPath(panel);
}

void Popover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_open) {
        // Cleared before the signal, so a slot sees isOpen() as false and may open the popup
        // again.
        m_open = false;
        emit closed();
    }
}
