/*
 * Draws one paper swatch as a button and animates its scale on the frame clock. setSelected stores
 * the flag and gives the scale its new target; paintEvent hands both to PaperSwatch, sampling the
 * scale at the clock's current time. Frame ticks only ask for repaints, and the subscription lasts
 * while the scale moves.
 */
#include "Views/Popovers/PaperTile.h"

#include "Drawing/PaperSwatch.h"
#include "Views/Shared/PopoverKit.h"

#include <QPainter>

#include <algorithm>

namespace {

// Room around the swatch for its growth and its shadow.
constexpr int margin = 4;

} // namespace

PaperTile::PaperTile(PaperStyle style, FrameClock &clock, QWidget *parent)
    : QAbstractButton(parent), m_style(style), m_clock(clock)
{
    setCursor(Qt::PointingHandCursor);
    // A click on a tile leaves the keyboard focus where it was, for instance in a text being
    // edited.
    setFocusPolicy(Qt::NoFocus);
    QFont caption = PopoverKit::captionFont(); // the smaller caption size: four swatches in a row
    caption.setPixelSize(9);
    setFont(caption);
}

void PaperTile::setSelected(bool selected, bool animated)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (!animated) {
        m_scale.jump(selected ? PaperSwatch::selectedScale : 1.0);
        update();
        return;
    }
    const double now = m_clock.now();
    m_scale.set(selected ? PaperSwatch::selectedScale : 1.0, Motion::Animation(AnimationSpec::spring(0.3, 0.6)), now);
    // A change in mid-spring reuses the running subscription. The tick that finds the scale at
    // rest drops it, having already asked for the repaint that shows the final scale.
    if (!m_frames.isActive()) {
        m_frames = m_clock.subscribe(0, [this](double time) {
            update();
            if (!m_scale.isMoving(time))
                m_frames.reset();
        });
    }
    update();
}

double PaperTile::shownScale() const
{
    return m_scale.value(m_clock.now());
}

QSize PaperTile::sizeHint() const
{
    const QSizeF stack = PaperSwatch::stackSize(m_style, font(), *this);
    const double grown = PaperSwatch::tileSize.width() * PaperSwatch::selectedScale + 2 * margin;
    return QSize(qCeil(std::max(stack.width(), grown)), qCeil(stack.height()) + 2 * margin);
}

void PaperTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF stack = PaperSwatch::stackSize(m_style, font(), *this);
    painter.translate((width() - stack.width()) / 2, margin);
    PaperSwatch::paint(painter, m_style, m_selected, shownScale(), font(), palette().color(QPalette::WindowText));
}
