// ListStore: editing the open list and placing new pieces on it.
#include "Model/ListStore.h"
#include "Support/Langue.h"

#include <QThread>
#include <algorithm>
#include <utility>

namespace {

// The first element with that id, or end() when there is none: callers must check before using it.
// Inserting or erasing makes the iterator invalid.
template <typename Element>
typename std::vector<Element>::iterator firstWithId(std::vector<Element> &elements, const QUuid &id)
{
    return std::find_if(elements.begin(), elements.end(), [&](const Element &e) { return e.id == id; });
}

} // namespace

// ---- Editing -------------------------------------------------------------------------------------

void ListStore::deleteSelection()
{
    if (!m_sheet.selection())
        return;
    crumpleThenRemove(QSet<QUuid>{*m_sheet.selection()}, QStringLiteral("Retirer de la liste"));
}

void ListStore::nudgeSelection(Point by)
{
    if (!m_sheet.selection())
        return;
    // Copied out of the sheet's state, so the mutation does not depend on the selection staying as
    // it is.
    const QUuid id = *m_sheet.selection();
    // Gifts are searched first, then stickers. When neither has the id, the copy stays equal to
    // the list, so commit publishes nothing and records no undo step.
    commit(Langue::texte(QStringLiteral("Déplacer")), AnimationSpec::easeOut(0.12), [&](WishList &list) {
        if (const auto item = firstWithId(list.items, id); item != list.items.end()) {
            item->center = Placement::nudged(item->center, by);
            return;
        }
        if (const auto sticker = firstWithId(list.stickers, id); sticker != list.stickers.end())
            sticker->center = Placement::nudged(sticker->center, by);
    });
}

// The whole gift is replaced by the caller's copy, so that copy must carry every field to keep. A
// gift that has left the list meanwhile is not brought back.
void ListStore::update(const WishItem &item, const QString &actionName, Stacking stacking,
                       const AnimationSpec &animation)
{
    commit(Langue::texte(actionName), animation, [&](WishList &list) {
        const auto found = firstWithId(list.items, item.id);
        if (found == list.items.end())
            return;
        // The drawing order is the order of the vector, the last one on top: updating A to the
        // front of A, B, C gives B, C, A.
        if (stacking == Stacking::toFront) {
            list.items.erase(found);
            list.items.push_back(item);
        } else {
            *found = item;
        }
    });
}

void ListStore::updateSticker(const Sticker &sticker, const QString &actionName, const AnimationSpec &animation)
{
    commit(Langue::texte(actionName), animation, [&](WishList &list) {
        if (const auto found = firstWithId(list.stickers, sticker.id); found != list.stickers.end())
            *found = sticker;
    });
}

void ListStore::bringToFront(const QUuid &id)
{
    commit(Langue::texte(QStringLiteral("Mettre au premier plan")), AnimationSpec::easeOut(0.2),
           [&](WishList &list) {
               const auto found = firstWithId(list.items, id);
               if (found == list.items.end())
                   return;
               // Moved out before the erase, which makes found invalid. A gift that is already
               // last goes back to the same place: the list is unchanged and there is no undo
               // step.
               WishItem item = std::move(*found);
               list.items.erase(found);
               list.items.push_back(std::move(item));
           });
}

void ListStore::cycleTape(const QUuid &id)
{
    commit(Langue::texte(QStringLiteral("Changer de scotch")), AnimationSpec::spring(0.3, 0.6),
           [&](WishList &list) {
               const auto found = firstWithId(list.items, id);
               if (found == list.items.end())
                   return;
               const auto &styles = allTapeStyles();
               // The index of the present style; the remainder wraps the next one round. With 4
               // styles, index 3 gives (3 + 1) % 4 = 0, the first style.
               const auto at = std::find(styles.begin(), styles.end(), found->tape) - styles.begin();
               found->tape = styles[std::size_t(at + 1) % styles.size()];
           });
}

// Removal takes two steps: the pieces are marked as crumpling now while still in the list, and
// finishCrumple takes them out after crumpleDelay. The undo step is recorded only then.
void ListStore::crumpleThenRemove(const QSet<QUuid> &ids, const QString &actionName)
{
    // Pieces already crumpling are left out, so asking twice does not play the sound again or
    // schedule a second removal.
    QSet<QUuid> starting;
    for (const QUuid &id : ids) {
        if (!m_sheet.crumplingIDs().contains(id))
            starting.insert(id);
    }
    if (starting.isEmpty())
        return;

    const AnimationSpec easeIn = AnimationSpec::easeIn(0.36);
    m_sheet.addCrumpling(starting, easeIn);
    // A leaving piece loses the selection at once, so a nudge or another delete cannot reach it
    // through the selection during the delay.
    if (m_sheet.selection() && starting.contains(*m_sheet.selection()))
        m_sheet.setSelection(std::nullopt, easeIn);
    play(Sound::crumple);

    // Never cancelled: the pieces leave even when another list was opened meanwhile (then none match).
    m_scheduler->schedule(crumpleDelay,
                          [self = QPointer<ListStore>(this), starting, name = Langue::texte(actionName)] {
                              if (self)
                                  self->finishCrumple(starting, name);
                          });
}

void ListStore::finishCrumple(const QSet<QUuid> &ids, const QString &actionName)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Starts from the list as it is now, not as it was when the crumpling began, so edits made
    // during the delay are kept.
    WishList working = m_list;
    // Every piece with one of the ids goes, duplicates included.
    std::erase_if(working.items, [&](const WishItem &item) { return ids.contains(item.id); });
    std::erase_if(working.stickers, [&](const Sticker &sticker) { return ids.contains(sticker.id); });
    // Only removals happened: the list changed exactly when it got shorter.
    if (working.items.size() != m_list.items.size() || working.stickers.size() != m_list.stickers.size()) {
        // The old list is moved out for the undo step instead of being copied. m_list is empty
        // until publishList puts the shorter list in, so nothing may read it between these two
        // lines.
        WishList snapshot = std::exchange(m_list, WishList{});
        publishList(std::move(working), AnimationSpec::none());
        registerUndo(actionName, std::move(snapshot));
    }
    // After the publishing, so that the pieces do not show uncrumpled for a moment. It runs even
    // when nothing was removed: an id left marked would be ignored by later calls to
    // crumpleThenRemove.
    m_sheet.removeCrumpling(ids);
}

void ListStore::setPaper(PaperStyle style)
{
    note(QStringLiteral("papier : ") + toString(style));
    // Choosing the paper already in use changes nothing and records no undo step, though the note
    // and the sound still happen.
    commit(Langue::texte(QStringLiteral("Changer de papier")), AnimationSpec::easeInOut(0.35),
           [style](WishList &list) { list.paper = style; });
    play(Sound::rustle);
}

// ---- Placing new pieces --------------------------------------------------------------------------

void ListStore::addSticker(StickerKind kind)
{
    Sticker sticker;
    sticker.kind = kind;
    // The size is drawn before the spot because freeSpot needs it, as both width and height. The
    // draws share one random source, so changing their order changes the result for a given
    // sequence.
    sticker.size = m_random->uniform(36, 50);
    sticker.center = Placement::freeSpot(m_list, sticker.size, sticker.size,
                                         Placement::SpotPreference::anywhere, *m_random);
    sticker.rotation = m_random->uniform(-22, 22);

    // Marked before the commit, so the sticker is known as an entrance when the views receive the
    // list.
    m_sheet.addFresh(sticker.id);
    note(QStringLiteral("gommette collée : ") + toString(kind));
    commit(Langue::texte(QStringLiteral("Coller une gommette")), AnimationSpec::none(),
           [&](WishList &list) { list.stickers.push_back(sticker); });
    play(Sound::boop);
}

// Only works out the look and the place; the caller builds the gift and commits it. The list is
// read as it is now, so several gifts must be placed and added one at a time to take account of
// each other.
Placement::NewGift ListStore::placeGift(double aspect, const std::optional<Point> &dropPoint)
{
    return Placement::placeGift(m_list, aspect, dropPoint, *m_random);
}
