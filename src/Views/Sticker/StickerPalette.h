#pragma once

#include "Model/WishList.h"
#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

class FrameClock;

// One tile of the palette: the kind's glyph at 32 on a rounded backing that darkens, and a tile that
// grows to 1.1, while the pointer is over it.
class StickerTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 46;       // the tile's box
    static constexpr int spacing = 6;     // between boxes, in rows and columns
    static constexpr int extent = side + spacing; // the widget: room for the box grown to 1.1
    static constexpr double glyphSide = 32;

    StickerTile(StickerKind kind, FrameClock &clock, QWidget *parent = nullptr);

    StickerKind kind() const { return m_kind; }
    bool isHovering() const { return m_hovering; }
    double presentedScale() const;
    double backingOpacity() const { return m_hovering ? 0.08 : 0.03; }
    QSize sizeHint() const override { return {extent, extent}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);

    StickerKind m_kind;
    bool m_hovering = false;
    Animator m_animator;
    AnimatedValue m_scale{1};
    QPixmap m_glyph;
    QPointF m_glyphOrigin;
};

// "Ma planche de gommettes": a headline, a caption and the twelve kinds in two rows of six; a
// click on a tile calls onPick with its kind.
class StickerPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 6;

    StickerPalette(FrameClock &clock, std::function<void(StickerKind)> onPick, QWidget *parent = nullptr);

    const std::vector<StickerTile *> &tiles() const { return m_tiles; }

private:
    std::vector<StickerTile *> m_tiles;
};
