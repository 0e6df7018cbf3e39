#pragma once

#include "Model/WishList.h"
#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/FrameClock.h"

#include <QAbstractButton>

// One paper style as a clickable swatch; its growth when selected springs on the frame clock.
class PaperTile final : public QAbstractButton {
    Q_OBJECT
public:
    PaperTile(PaperStyle style, FrameClock &clock, QWidget *parent = nullptr);

    PaperStyle style() const { return m_style; }
    bool isSelected() const { return m_selected; }
    // Springs to the new look, or shows it at once.
    void setSelected(bool selected, bool animated = true);
    // The swatch's scale shown now.
    double shownScale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaperStyle m_style;
    FrameClock &m_clock;
    bool m_selected = false;
    AnimatedValue m_scale{1};
    FrameClock::Subscription m_frames;
};
