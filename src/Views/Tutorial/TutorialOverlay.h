#pragma once

#include "Drawing/KeptLook.h"
#include "Drawing/TutorialCard.h"
#include "Model/AnimationSpec.h"
#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"

#include <QGraphicsWidget>
#include <QPointer>
#include <optional>

class FrameClock;
class Tutorial;

// The tour over the sheet: a dimmed backdrop that closes it on a click, and the card centred on it.
// The window content frames it to the sheet rectangle (its geometry). It fades in and out as a
// group; the card comes up from the bottom edge and leaves shrinking to 0.9 about its centre; a step
// change cross-fades the text. Return presses the main button, Escape the "Passer le tuto" link.
class TutorialOverlay final : public QGraphicsWidget {
    Q_OBJECT

public:
    static constexpr double backdropOpacity = 0.22;

    TutorialOverlay(Tutorial &tutorial, FrameClock &clock, QGraphicsItem *parent = nullptr);

    // The sheet rectangle, in the parent's coordinates.
    void setLayerRect(const QRectF &rect) { setGeometry(rect); }
    QSizeF layerSize() const { return m_size; }

    // The card's content and boxes for the step shown.
    const TutorialCard::Layout &card() const { return m_card; }
    // Where the card lies at rest, in the overlay's coordinates.
    QRectF cardRect() const;

    // Return and Enter run next(), Escape runs finish() unless on the last step; true when taken.
    // Keys are only taken while the tour is visible.
    bool handleKey(int key);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;

private:
    static TutorialCard::Content contentOf(const Tutorial &tutorial);
    void relayout();
    void visibilityChanged(bool visible, const AnimationSpec &animation);
    void stepChanged(const AnimationSpec &animation);
    void frame();
    // What a point of the overlay hits: the backdrop (none) or a part of the card.
    std::optional<TutorialCard::Hit> hitAt(QPointF point) const;

    QPointer<Tutorial> m_tutorial;
    Animator m_animator;
    AnimatedValue m_presence{0};
    AnimatedValue m_textFade{1};
    bool m_entering = true;
    QSizeF m_size;
    TutorialCard::Layout m_card;
    std::optional<TutorialCard::Layout> m_leaving;
    std::optional<std::optional<TutorialCard::Hit>> m_pressed; // a click acts where it began and ended
    KeptLook m_cardLook; // the card at rest, copied when the snow beneath it repaints
};
