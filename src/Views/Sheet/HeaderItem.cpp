/*
 * Draws the title's letters and the greeting block from one layout, each letter and the block
 * following its own animated value from 0 (hidden) to 1 (in place). A change of texts or scale
 * rebuilds the layout, then the list of letter values, then the bounds. Painting goes through a
 * kept look with the poses and the block's opacity drawn into it, so new texts, ink or appearance
 * and the animator's callback discard it first.
 */
#include "Views/Sheet/HeaderItem.h"

#include "Views/Motion/FrameClock.h"
#include "Views/Shared/ItemTraits.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double hiddenScale = 0.05;
// How far the pop-in spring carries a letter past its size, with room to spare.
constexpr double overshoot = 0.15;

} // namespace

HeaderItem::HeaderItem(FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_animator(clock, [this] {
        m_look.forget();
        update();
    })
{
    ItemTraits::takeNoHits(this);
}

void HeaderItem::setTexts(const QString &title, const QString &greeting, const QString &message)
{
    if (title == m_title && greeting == m_greeting && message == m_message)
        return;
    m_title = title;
    m_greeting = greeting;
    m_message = message;
    m_look.forget();
    relayout();
}

void HeaderItem::setSheetScale(double s)
{
    s = ItemTraits::drawableScale(s);
    if (s == m_s)
        return;
    m_s = s;
    // The kept look is not forgotten here, so that a stretch can go on showing it at the new
    // scale.
    relayout();
}

void HeaderItem::setInk(const QColor &ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    m_look.forget();
    update();
}

void HeaderItem::setAppeared(bool appeared, bool animated)
{
    // An animated repeat is ignored, but an unanimated call in the same state still goes on to put
    // each value at its target.
    if (appeared == m_appeared && animated)
        return;
    m_appeared = appeared;
    m_look.forget();
    const double target = appeared ? 1 : 0;
    if (!animated) {
        for (AnimatedValue &letter : m_letters)
            letter.jump(target);
        m_block.jump(target);
        update();
        return;
    }
    const AnimationSpec pop = AnimationSpec::spring(RansomTitle::springResponse, RansomTitle::springDamping);
    // The delay comes from the letter's id, so the ids set the order of the pop; the same delays
    // hold when the letters shrink away.
    for (std::size_t id = 0; id < m_letters.size(); ++id)
        m_animator.set(m_letters[id], target, Motion::Animation(pop, RansomTitle::delay(int(id))));
    m_animator.set(m_block, target,
                   Motion::Animation(AnimationSpec::easeOut(SheetHeader::fadeDuration), SheetHeader::fadeDelay));
    update();
}

void HeaderItem::setStretching(bool on)
{
    m_look.setStretching(on);
    if (!on && m_look.isStale(m_s))
        update();
}

TitlePainter::LetterPose HeaderItem::letterPose(int letterId) const
{
    // An id without a value of its own gets the resting pose of the current state.
    if (letterId < 0 || std::size_t(letterId) >= m_letters.size())
        return TitlePainter::shown(m_appeared);
    const double amount = m_animator.value(m_letters[std::size_t(letterId)]);
    // Scale and opacity ride the same spring; the opacity stays within 0…1 when it swings past.
    return {hiddenScale + (1 - hiddenScale) * amount, std::clamp(amount, 0.0, 1.0)};
}

double HeaderItem::blockOpacity() const
{
    return std::clamp(m_animator.value(m_block), 0.0, 1.0);
}

// One presented value per letter; letters that come with a new title take the present appearance.
void HeaderItem::matchLetters()
{
    int count = 0;
    for (const RansomTitle::PlacedLetter &placed : m_layout.title.letters)
        count = std::max(count, placed.letter.id + 1);
    // Sized by the highest id, so ids 0, 2 and 5 give six values; those already there keep their
    // state.
    m_letters.resize(std::size_t(count), AnimatedValue(m_appeared ? 1 : 0));
}

void HeaderItem::relayout()
{
    prepareGeometryChange();
    m_layout = m_s > 0 ? SheetHeader::layout(m_title, m_greeting, m_message, m_s) : SheetHeader::Layout{};
    matchLetters();
    // The letters lean, swell past their size as they pop in, and the last line's descenders reach a
    // little past the frame.
    double reach = 0;
    // Half the diagonal bounds a letter around its centre however it leans: a 30 by 40 frame gives
    // 25, and the title's rectangle grows by 0.15 · 25 = 3.75.
    for (const RansomTitle::PlacedLetter &placed : m_layout.title.letters)
        reach = std::max(reach, std::hypot(placed.frame.width(), placed.frame.height()) / 2);
    const QRectF title = m_layout.titleRect.adjusted(-overshoot * reach, -overshoot * reach, overshoot * reach,
                                                     overshoot * reach);
    m_bounds = m_s > 0 ? m_layout.frame.united(title).adjusted(-20 * m_s, -20 * m_s, 20 * m_s, 20 * m_s) : QRectF();
}

QRectF HeaderItem::boundingRect() const
{
    return m_bounds;
}

void HeaderItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_s <= 0)
        return;
    m_look.paint(*painter, m_bounds, m_s, [this](QPainter &p) {
        SheetHeader::paint(p, m_layout, m_ink, [this](int id) { return letterPose(id); }, blockOpacity());
    });
}
