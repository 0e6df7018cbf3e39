/*
 * Keeps a column of status cards at the bottom of the page and animates their arrival, moves and
 * departure. The setters compare the request with what is shown, start a card leaving or entering,
 * then call arrange(), which gives the present cards their targets and tells the animator how long
 * to run. frame() applies the current values to the items and destroys cards that have finished
 * leaving, so a bubble pointer handed out earlier may die on a later frame.
 */
#include "Views/Sheet/BubbleStack.h"

#include "Support/Langue.h"
#include "Views/Shared/ItemTraits.h"
#include "Views/Sheet/StatusBubbleItem.h"

#include <algorithm>
#include <limits>

namespace {

constexpr AnimationSpec spring = AnimationSpec::spring(0.35, 0.8);

} // namespace

// One bubble with two separate animations: presence drives its fade and slide, top its place in
// the column. Cards own their items, although these are also graphics children of the stack.
struct BubbleStack::Card {
    Kind kind = Kind::toast;
    std::unique_ptr<StatusBubbleItem> item;
    Presence presence;
    AnimatedValue top; // the card's top in the page, without its transition's offset
    bool placed = false; // whether it has had a place yet
};

BubbleStack::BubbleStack(FrameClock &clock, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_clock(clock)
    , m_animator(clock, [this] { frame(); })
{
    ItemTraits::takeNoHits(this);
    setFlag(ItemHasNoContents);
}

// Defaulted here, where Card and StatusBubbleItem are complete. m_cards is destroyed before the
// base class, so the items are gone from the child list before QGraphicsItem deletes what is left
// there.
BubbleStack::~BubbleStack() = default;

void BubbleStack::setPage(QSizeF size, double s)
{
    size = ItemTraits::drawableSize(size);
    s = ItemTraits::drawableScale(s);
    if (size == m_size && s == m_s)
        return;
    // Has to precede the change of m_size, which boundingRect() returns.
    prepareGeometryChange();
    m_size = size;
    m_s = s;
    // A resized page moves its cards at once; only changes of content are animated.
    arrange(false);
}

void BubbleStack::setBusy(bool busy)
{
    // A card that is already leaving does not count, so turning busy on again during its exit
    // creates a fresh card beside the old one.
    Card *shown = present(Kind::busy);
    if (busy == (shown != nullptr))
        return;
    if (shown) {
        leave(*shown);
    } else {
        auto card = std::make_unique<Card>();
        card->kind = Kind::busy;
        const QString text = Langue::texte(QStringLiteral("Je cherche l'image et je sors les ciseaux…"));
        card->item = std::make_unique<StatusBubbleItem>(text, true, m_clock, this);
        enter(std::move(card));
    }
    arrange(true);
}

void BubbleStack::setToast(const std::optional<ListStore::Toast> &toast)
{
    setMessage(Kind::toast, m_toastID, toast);
}

void BubbleStack::setNotice(const std::optional<ListStore::Toast> &notice)
{
    setMessage(Kind::notice, m_noticeID, notice);
}

void BubbleStack::setMessage(Kind kind, std::optional<QUuid> &shownID, const std::optional<ListStore::Toast> &message)
{
    const std::optional<QUuid> id = message ? std::optional<QUuid>(message->id) : std::nullopt;
    // Only ids are compared: a message with the same id but a new text leaves the card as it is.
    if (id == shownID)
        return;
    // shownID refers to m_toastID or m_noticeID, so this records the message for the next
    // comparison.
    shownID = id;
    if (Card *shown = present(kind))
        leave(*shown);
    if (message) {
        auto card = std::make_unique<Card>();
        card->kind = kind;
        card->item = std::make_unique<StatusBubbleItem>(message->text, false, m_clock, this);
        if (kind == Kind::notice) {
            card->item->setClosable();
            connect(card->item.get(), &StatusBubbleItem::clicked, this, &BubbleStack::noticeClicked);
        }
        enter(std::move(card));
    }
    arrange(true);
}

void BubbleStack::enter(std::unique_ptr<Card> card)
{
    card->item->setVisible(false); // until its first place is known
    card->presence.setPresent(true, Motion::Animation(spring), m_animator.now());
    // Above every card of a later kind: the busy card on top, the toast at the bottom.
    const Kind kind = card->kind;
    // Relies on the order of Kind's values. A card goes after those of its own kind, so a new
    // toast stands below the one it replaces, and a notice goes in before any toast.
    const auto place = std::find_if(m_cards.begin(), m_cards.end(),
                                    [kind](const std::unique_ptr<Card> &other) { return other->kind > kind; });
    m_cards.insert(place, std::move(card));
}

void BubbleStack::leave(Card &card)
{
    card.presence.setPresent(false, Motion::Animation(spring), m_animator.now());
}

BubbleStack::Card *BubbleStack::present(Kind kind) const
{
    // At most one card of a kind is present, since the setters make the old one leave before
    // another enters.
    for (const auto &card : m_cards) {
        if (card->kind == kind && card->presence.isPresent())
            return card.get();
    }
    return nullptr;
}

void BubbleStack::arrange(bool animated)
{
    // From the bottom up over the present cards; leaving ones keep their place.
    double bottom = m_size.height() - bottomPadding * m_s;
    const double now = m_animator.now();
    double rest = -std::numeric_limits<double>::infinity();
    for (auto it = m_cards.rbegin(); it != m_cards.rend(); ++it) {
        Card &card = **it;
        if (card.presence.isPresent()) {
            // On a page 800 high at scale 1, bottom starts at 756; a toast 30 high gets top 726,
            // and the card above it must end at 718.
            const double top = bottom - card.item->size().height();
            // A card without a place yet jumps to it, so its entrance is the slide of its presence
            // alone and not also a move from 0.
            if (animated && card.placed)
                card.top.set(top, Motion::Animation(spring), now);
            else
                card.top.jump(top);
            card.placed = true;
            bottom = top - spacing;
        }
        // Leaving cards count too: the animator has to run until the last fade or move is over, or
        // they would never be removed.
        rest = std::max({rest, card.presence.restTime(), card.top.restTime()});
    }
    m_animator.follow(rest);
    // Applied at once, so a new card is placed and made visible without waiting for the clock.
    frame();
}

void BubbleStack::frame()
{
    const double now = m_animator.now();
    std::erase_if(m_cards, [&](const std::unique_ptr<Card> &card) { return !card->presence.isDrawn(now); });
    for (const auto &card : m_cards) {
        const double top = card->top.value(now);
        // The slide's distance is from the card's top to the page's bottom edge, so a card starts
        // and ends just out of the page.
        const Transition::Look look = card->presence.look(Transition::moveFromBottom(m_size.height() - top), now);
        card->item->setPos((m_size.width() - card->item->size().width()) / 2, top + look.offsetY);
        card->item->setOpacity(look.opacity);
        card->item->setVisible(true);
    }
}

std::vector<StatusBubbleItem *> BubbleStack::bubbles() const
{
    std::vector<StatusBubbleItem *> items;
    for (const auto &card : m_cards)
        items.push_back(card->item.get());
    return items;
}

StatusBubbleItem *BubbleStack::busyBubble() const
{
    const Card *card = present(Kind::busy);
    return card ? card->item.get() : nullptr;
}

StatusBubbleItem *BubbleStack::toastBubble() const
{
    const Card *card = present(Kind::toast);
    return card ? card->item.get() : nullptr;
}

StatusBubbleItem *BubbleStack::noticeBubble() const
{
    const Card *card = present(Kind::notice);
    return card ? card->item.get() : nullptr;
}

QRectF BubbleStack::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void BubbleStack::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}
