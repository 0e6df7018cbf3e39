/*
 * Draws the tour over the sheet as a dark backdrop with a centred card, and turns keys and clicks
 * into calls on Tutorial. It never changes the step or visibility by itself: Tutorial's signals
 * come back to visibilityChanged() and stepChanged(), which lay out the card and start animations.
 * The animator then calls frame(), which drops what has finished and asks for a repaint.
 * m_presence drives the whole overlay's coming and going, m_textFade the passage from one step's
 * text to the next.
 */
#include "Views/Tutorial/TutorialOverlay.h"

#include "Drawing/PainterBands.h"
#include "Support/Langue.h"
#include "Views/Tutorial/Tutorial.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneResizeEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

constexpr double shadowMargin = 24; // the card's shadows reach past the layer on a narrow sheet

} // namespace

TutorialOverlay::TutorialOverlay(Tutorial &tutorial, FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsWidget(parent), m_tutorial(&tutorial), m_animator(clock, [this] { frame(); })
{
    setFlag(ItemIsFocusable);
    setAcceptedMouseButtons(Qt::LeftButton);
    // Takes the tour's current state without animating, since no signal will come for a change
    // made before the connections below.
    m_presence.jump(tutorial.isVisible() ? 1 : 0);
    setVisible(tutorial.isVisible());
    connect(&tutorial, &Tutorial::visibleChanged, this, &TutorialOverlay::visibilityChanged);
    connect(&tutorial, &Tutorial::stepChanged, this,
            [this](int, const AnimationSpec &animation) { stepChanged(animation); });
    relayout();
}

TutorialCard::Content TutorialOverlay::contentOf(const Tutorial &tutorial)
{
    const std::vector<Tutorial::Step> steps = Tutorial::steps();
    const int i = tutorial.shownStep();
    TutorialCard::Content content;
    content.symbol = steps[size_t(i)].symbol;
    content.title = steps[size_t(i)].title;
    content.text = steps[size_t(i)].text;
    content.index = i;
    content.count = int(steps.size());
    content.button = Langue::texte(tutorial.isOnLastStep() ? QStringLiteral("C'est parti !")
                                                           : QStringLiteral("Suivant"));
    // On step 0 the card has "skip" but no "back"; on the last it has "back" but no "skip", as its
    // main button already ends the tour.
    if (i >= 1)
        content.back = Langue::texteEntier(QStringLiteral("Précédent"));
    if (!tutorial.isOnLastStep())
        content.skip = Langue::texteEntier(QStringLiteral("Passer le tuto"));
    return content;
}

void TutorialOverlay::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    QGraphicsWidget::resizeEvent(event);
    // Must come before m_size changes, because boundingRect() is computed from it and the scene
    // needs to know the old area.
    prepareGeometryChange();
    m_size = size();
    relayout();
}

void TutorialOverlay::relayout()
{
    if (!m_tutorial)
        return;
    m_card = TutorialCard::layout(contentOf(*m_tutorial), TutorialCard::width(m_size.width()));
    m_cardLook.forget();
    update();
}

QRectF TutorialOverlay::cardRect() const
{
    const QSizeF size = m_card.size;
    return QRectF(QPointF((m_size.width() - size.width()) / 2, (m_size.height() - size.height()) / 2), size);
}

void TutorialOverlay::visibilityChanged(bool visible, const AnimationSpec &animation)
{
    // Chooses the transition in paint(): sliding up when entering, shrinking when leaving.
    m_entering = visible;
    if (visible) {
        m_leaving.reset();
        m_textFade.jump(1);
        // Laid out afresh on each showing, so the texts follow the current language.
        relayout();
        setVisible(true);
        setFocus();
    }
    m_animator.set(m_presence, visible ? 1 : 0, Motion::Animation(animation));
    frame();
}

void TutorialOverlay::stepChanged(const AnimationSpec &animation)
{
    // Copied before relayout() overwrites m_card; it is the outgoing text of the cross-fade.
    const TutorialCard::Layout before = m_card;
    relayout();
    if (animation.isNone()) {
        m_leaving.reset();
        m_textFade.jump(1);
        return;
    }
    m_leaving = before;
    m_textFade.jump(0);
    m_animator.set(m_textFade, 1, Motion::Animation(animation));
}

void TutorialOverlay::frame()
{
    const double now = m_animator.now();
    if (m_leaving && !m_textFade.isMoving(now))
        m_leaving.reset();
    // The item is hidden only once the fade-out has ended; hiding it when the tour closes would
    // cut the animation. The target is checked so that an entrance starting from 0 is not hidden.
    if (m_presence.target() == 0 && !m_presence.isMoving(now))
        setVisible(false);
    m_cardLook.forget();
    update();
}

bool TutorialOverlay::handleKey(int key)
{
    if (!m_tutorial || !m_tutorial->isVisible())
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_tutorial->next();
        return true;
    }
    // On the last step Escape is left unhandled, and keyPressEvent() then ignores the event so
    // that it can travel on.
    if (key == Qt::Key_Escape && !m_tutorial->isOnLastStep()) {
        m_tutorial->finish();
        return true;
    }
    return false;
}

QRectF TutorialOverlay::boundingRect() const
{
    return QRectF(QPointF(), m_size).adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin);
}

QPainterPath TutorialOverlay::shape() const
{
    // Leaves out the shadow margin, so clicks beyond the layer are not taken by the overlay.
    QPainterPath path;
    path.addRect(QRectF(QPointF(), m_size));
    return path;
}

void TutorialOverlay::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double now = m_animator.now();
    // A spring may run past 1, which would give an opacity out of range and lift the card above
    // its place.
    const double p = std::clamp(m_presence.value(now), 0.0, 1.0);
    if (p <= 0 || m_size.isEmpty())
        return;
    painter->save();
    painter->setClipRect(boundingRect());
    PainterBands::fillRect(*painter, QRectF(QPointF(), m_size), QColor::fromRgbF(0, 0, 0, float(backdropOpacity * p)));
    const QRectF card = cardRect();
    // The group fades, and the card fades with its own transition inside it.
    painter->setOpacity(p * p);
    if (m_entering) {
        // Slides the card's top from the layer's bottom edge to its place: with a height of 600
        // and a top of 200, p = 0 gives 600, p = 0.5 gives 400 and p = 1 gives 200.
        painter->translate(card.left(), card.top() + (1 - p) * (m_size.height() - card.top()));
    } else {
        const double scale = 0.9 + 0.1 * p;
        // Scales about the card's centre, then moves the origin back to its top left corner, where
        // the card is drawn from in both branches.
        painter->translate(card.center());
        painter->scale(scale, scale);
        painter->translate(-card.width() / 2, -card.height() / 2);
    }
    const double fade = m_textFade.value(now);
    const QRectF reach = QRectF(QPointF(0, 0), card.size()).adjusted(-shadowMargin, -shadowMargin, shadowMargin, shadowMargin);
    m_cardLook.paint(*painter, reach, 1, [&](QPainter &p) {
        TutorialCard::paint(p, m_card, m_leaving ? &*m_leaving : nullptr, fade);
    });
    painter->restore();
}

std::optional<TutorialCard::Hit> TutorialOverlay::hitAt(QPointF point) const
{
    const QRectF card = cardRect();
    if (!card.contains(point))
        return std::nullopt;
    return TutorialCard::hit(m_card, point - card.topLeft());
}

void TutorialOverlay::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_tutorial || !m_tutorial->isVisible() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Two levels of optional: the outer one is empty when no press is pending, the inner one when
    // the press fell outside the card.
    m_pressed = hitAt(event->pos());
    event->accept();
}

void TutorialOverlay::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const std::optional<std::optional<TutorialCard::Hit>> pressed = std::exchange(m_pressed, std::nullopt);
    // A click counts only if it is released on the same target it was pressed on; sliding from a
    // button to the backdrop does nothing.
    if (!pressed || !m_tutorial || !m_tutorial->isVisible() || hitAt(event->pos()) != *pressed)
        return;
    // Pressed and released on the backdrop: this closes the tour, on any step.
    if (!*pressed) {
        m_tutorial->finish();
        return;
    }
    switch (**pressed) {
    case TutorialCard::Hit::button:
        m_tutorial->next();
        break;
    case TutorialCard::Hit::back:
        m_tutorial->back();
        break;
    case TutorialCard::Hit::skip:
        m_tutorial->finish();
        break;
    // Still on the card, so unlike the backdrop it leaves the tour open.
    case TutorialCard::Hit::none:
        break;
    }
}

void TutorialOverlay::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event->key()))
        event->accept();
    else
        event->ignore();
}
