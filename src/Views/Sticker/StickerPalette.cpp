/*
 * Draws the palette's sticker tiles and lays them out in a grid under a headline and a caption. A
 * pointer entering or leaving a tile sets its hover flag, which changes the backing's opacity at
 * once while the scale springs through the animator, whose callback asks for repaints. Painting
 * applies that scale to the backing and the glyph together, and keeps the glyph in a pixmap
 * between paints. The palette makes one tile per kind and hands a clicked tile's kind to the
 * callback it was built with.
 */
#include "Views/Sticker/StickerPalette.h"

#include "Drawing/PainterKit.h"
#include "Drawing/StickerGlyph.h"
#include "Support/Langue.h"
#include "Views/Motion/Transaction.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

StickerTile::StickerTile(StickerKind kind, FrameClock &clock, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_animator(clock, [this] { update(); })
{
    // Fixed at 46 + 6 = 52, which leaves room for the hovered box: 46 × 1.1 is 50.6, so growing
    // needs no new layout and isn't cut off at the edges.
    setFixedSize(extent, extent);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(toString(kind));
}

double StickerTile::presentedScale() const
{
    return m_animator.value(m_scale);
}

void StickerTile::setHovering(bool hovering)
{
    // A repeated enter or leave stops here, so it doesn't start the spring again.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    Motion::with(Motion::Animation(AnimationSpec::spring(0.25, 0.6)),
                 [&] { m_animator.set(m_scale, hovering ? 1.1 : 1.0); });
    // The backing's opacity follows the flag without animation, so it needs a repaint of its own.
    update();
}

void StickerTile::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void StickerTile::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void StickerTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPointF centre(extent / 2.0, extent / 2.0);
    const double scale = presentedScale();
    // With the origin moved to the centre first, the scale grows the tile evenly on all sides; the
    // box and the glyph are then placed relative to that centre.
    p.translate(centre);
    p.scale(scale, scale);
    QColor backing = palette().color(QPalette::WindowText);
    backing.setAlphaF(float(backingOpacity()));
    p.fillPath(PainterKit::continuousRoundedRect(QRectF(-side / 2.0, -side / 2.0, side, side), 10), backing);
    const double ratio = devicePixelRatioF();
    if (m_glyph.isNull() || m_glyph.devicePixelRatio() != ratio) {
        // Drawn once into a pixmap of its own: a widget's painter may be redirected to a parent's
        // device, where the glyph's offscreen layer would not find its place.
        const QRectF reach = StickerGlyph::reach(m_kind, glyphSide);
        // Sized in device pixels: at a ratio of 2, a reach 40 wide takes 80 pixels and still draws
        // 40 wide. A change of ratio makes the test above draw it again.
        m_glyph = QPixmap((reach.size() * ratio).toSize());
        m_glyph.setDevicePixelRatio(ratio);
        m_glyph.fill(Qt::transparent);
        QPainter g(&m_glyph);
        g.setRenderHint(QPainter::Antialiasing);
        // Shifts the reach's corner to the pixmap's own (0, 0). A reach starting at (-20, -20)
        // puts the glyph's origin at (20, 20), and drawing the pixmap at (-20, -20) brings it back
        // to the tile's centre.
        StickerGlyph::paint(g, m_kind, -reach.topLeft(), glyphSide);
        m_glyphOrigin = reach.topLeft();
    }
    p.drawPixmap(m_glyphOrigin, m_glyph);
}

StickerPalette::StickerPalette(FrameClock &clock, std::function<void(StickerKind)> onPick, QWidget *parent)
    : QWidget(parent)
{
    // Margin 14 and spacing 10 around the boxes; the tiles' own half-spacing comes off both.
    constexpr int half = StickerTile::spacing / 2;
    auto *column = new QVBoxLayout(this);
    // A tile's box sits 3 inside its widget, so a margin of 11 shows as 14 on the left, right and
    // bottom. The top holds text and takes the full 14.
    column->setContentsMargins(14 - half, 14, 14 - half, 14 - half);
    column->setSpacing(0);
    auto *headline = new QLabel(Langue::texte(QStringLiteral("Ma planche de gommettes")), this);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    auto *caption = new QLabel(Langue::texte(QStringLiteral("Clique pour en coller une, puis déplace-la où tu veux.")), this);
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption->setFont(small);
    caption->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel *label : {headline, caption})
        label->setContentsMargins(half, 0, 0, 0);
    column->addWidget(headline);
    column->addSpacing(10);
    column->addWidget(caption);
    column->addSpacing(10 - half);
    auto *grid = new QGridLayout;
    // The tiles' own margins make the spacing between their boxes.
    grid->setSpacing(0);
    int index = 0;
    for (StickerKind kind : allStickerKinds()) {
        auto *tile = new StickerTile(kind, clock, this);
        // Each connection keeps its own copy of onPick and of the kind; an empty onPick makes the
        // click do nothing.
        connect(tile, &QAbstractButton::clicked, this, [onPick, kind] {
            if (onPick)
                onPick(kind);
        });
        // The index fills the rows from the left: with six columns, index 7 lands in row 1, column
        // 1, both counted from 0.
        grid->addWidget(tile, index / columns, index % columns, Qt::AlignCenter);
        m_tiles.push_back(tile);
        ++index;
    }
    // Fixed columns, flush with the leading edge, however wide the caption is.
    auto *row = new QHBoxLayout;
    row->addLayout(grid);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
}
