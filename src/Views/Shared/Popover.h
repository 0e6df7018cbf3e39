#pragma once

#include <QPalette>
#include <QRect>
#include <QWidget>

// A rounded panel hanging from an anchor rectangle by a small arrow: a top-level popup that an
// outside click or Escape closes. Subclasses give it a layout of their content.
class Popover : public QWidget {
    Q_OBJECT
public:
    // The side of the anchor on which the panel sits; its arrow is on the facing edge.
    enum class Side { below, above, right, left };

    struct Placement {
        QPoint topLeft;  // of the whole popup, global
        Side side = Side::below;
        int arrowAt = 0; // position of the arrow's tip along the facing edge, in popup coordinates
        bool operator==(const Placement &) const = default;
    };

    // Fixed sizes of the panel, in logical pixels.
    static constexpr int shadowMargin = 8;
    static constexpr int arrowLength = 9;
    static constexpr int arrowHalfWidth = 10;
    static constexpr int cornerRadius = 10;
    static constexpr int gap = 2; // between the arrow's tip and the anchor

    // Where a popup of size (arrow included) goes for anchor on screen: on the preferred side when
    // it fits there, else on the opposite side when that fits, else on the roomier of the two;
    // slid along the anchor's edge to stay on screen, the arrow pointing at the anchor's middle.
    static Placement place(const QRect &anchor, const QSize &size, const QRect &screen, Side preferred);

    // The fixed light palette every popover shows, whatever the desktop's colours.
    static QPalette lightPalette();

    explicit Popover(QWidget *parent = nullptr);
    ~Popover() override;

    // Shows the panel next to anchorGlobal, on the screen that holds the anchor.
    void popUp(const QRect &anchorGlobal, Side preferred);
    bool isOpen() const { return m_open; }
    Side side() const { return m_placement.side; }
    int arrowAt() const { return m_placement.arrowAt; }
    QRect anchor() const { return m_anchor; }

signals:
    // Once per opening, however the popup went (outside click, Escape, close(), hide()).
    void closed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QSize sizeFor(Side side);
    void applyMargins(Side side);
    // Placed again beside the anchor at the size its content asks for now.
    void fit();

    Side m_preferred = Side::below;
    Placement m_placement;
    QRect m_anchor;
    bool m_open = false;
    bool m_fitting = false;
};
