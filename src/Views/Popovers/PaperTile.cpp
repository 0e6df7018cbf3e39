#include "Views/Popovers/PaperTile.h"

#include "Drawing/PaperSwatch.h"
#include "Views/Popovers/PopoverParts.h"

#include <QImage>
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
    setFocusPolicy(Qt::NoFocus);
    QFont caption = PopoverParts::captionFont(); // the smaller caption size: four swatches in a row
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
    // Drawn on an image of its own first: the swatch's shadow layer measures what it can reach on
    // its device, which a child widget's painter does not tell in the window's pixels.
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSizeF stack = PaperSwatch::stackSize(m_style, font(), image);
        painter.translate((width() - stack.width()) / 2, margin);
        PaperSwatch::paint(painter, m_style, m_selected, shownScale(), font(), palette().color(QPalette::WindowText));
    }
    QPainter(this).drawImage(QPointF(0, 0), image);
}
