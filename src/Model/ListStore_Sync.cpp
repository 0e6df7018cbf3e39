// ListStore: taking in what changed in the working folder.
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Support/Langue.h"

#include <QPointer>
#include <QThread>
#include <algorithm>

// ---- Reloading from disk -------------------------------------------------------------------------

void ListStore::syncFromDisk()
{
    const Storage::Changes changes = m_storage->changesSinceLastLook();
    if (changes.isEmpty())
        return;
    for (const ListFiles::Unreadable &unreadable : changes.setAside)
        tellUnreadable(unreadable);
    const QUuid id = m_list.id;
    if (changes.removed.contains(id))
        confirmRemoval(id);
    else if (changes.changed.contains(id))
        takeInFromDisk(id);
    if (!changes.changed.isEmpty() || !changes.removed.isEmpty())
        raiseLibraryVersion();
    if (changes.imagesChanged) {
        const QSet<QString> failed = images().missing();
        images().forgetMissing();
        redrawWithPictures(failed);
    }
}

// The open list's file changed: the version there comes by the arrivals' road and is taken in
// (Storage::load) only once its pictures are read, in the turn it is shown, so that no save of the sheet
// is checked against a version the sheet does not show yet.
void ListStore::takeInFromDisk(const QUuid &id)
{
    const std::optional<WishList> disk = m_storage->peek(id);
    if (!disk) {
        QPointer<ListStore> self(this);
        if (!m_storage->load(id, [self](const ListFiles::Unreadable &unreadable) {
                if (self)
                    self->tellUnreadable(unreadable);
            })) {
            // Damaged (a broken transfer, a list over the limits): the good list on the sheet goes back
            // at once; the damaged version is set aside by the load, and told as at launch.
            persist(m_list);
            note(QStringLiteral("synchro : liste ouverte illisible, réécrite"));
        }
        return;
    }
    if (*disk == m_list) {
        m_storage->load(id); // the same list: taken in as it is
        return;
    }
    QPointer<ListStore> self(this);
    m_arrivals.arrive({.kind = ListArrivals::Kind::changed,
                       .ahead = *disk,
                       .arrive =
                           [self, id] {
                               if (self)
                                   self->takeInChanged(id);
                           },
                       .retrying = {}});
}

void ListStore::takeInChanged(const QUuid &id)
{
    if (m_list.id != id)
        return;
    const std::optional<WishList> base = m_storage->base(id);
    const std::optional<WishList> taken = m_storage->load(id);
    // What a split moved into another list leaves the sheet too, edited here or not.
    WishList mine = m_list;
    std::erase_if(mine.items, [&](const WishItem &item) { return m_moved.contains(item.id); });
    std::erase_if(mine.stickers, [&](const Sticker &sticker) { return m_moved.contains(sticker.id); });
    m_moved.clear();
    // Gone or damaged meanwhile, or what the sheet last took in or wrote (a touch of the file): a later
    // look tells.
    if (!taken || *taken == m_list || (base && *taken == *base && mine == m_list))
        return;
    applyMerged(base ? WishList::merged(*base, mine, *taken) : WishList::union_(mine, *taken), *taken);
}

void ListStore::applyMerged(WishList merged, const WishList &disk)
{
    clearUndo();
    const AnimationSpec spring = AnimationSpec::spring(0.45, 0.85);
    if (m_sheet.selection()) {
        const QUuid selected = *m_sheet.selection();
        const bool kept = std::any_of(merged.items.begin(), merged.items.end(),
                                      [&](const WishItem &item) { return item.id == selected; }) ||
                          std::any_of(merged.stickers.begin(), merged.stickers.end(),
                                      [&](const Sticker &sticker) { return sticker.id == selected; });
        if (!kept)
            m_sheet.setSelection(std::nullopt, spring);
    }
    publishList(std::move(merged), spring);
    if (!(m_list == disk))
        persist(m_list);
    note(QStringLiteral("synchro : liste mise à jour depuis un autre Mac"));
    showToast(Langue::texte(QStringLiteral("Ta liste vient d'être mise à jour sur un autre Mac.")));
}

// The open list's pictures among those that failed to load (now forgotten) come by the arrivals' road,
// then the views draw again.
void ListStore::redrawWithPictures(const QSet<QString> &failed)
{
    QPointer<ListStore> self(this);
    m_arrivals.arrive({.kind = ListArrivals::Kind::redrawing,
                       .ahead = m_list,
                       .arrive =
                           [self] {
                               if (self)
                                   emit self->imagesChanged();
                           },
                       .retrying = failed});
}

void ListStore::confirmRemoval(const QUuid &id)
{
    m_scheduler->schedule(removalCheckDelay, [self = QPointer<ListStore>(this), id] {
        if (self)
            self->finishRemoval(id);
    });
}

void ListStore::finishRemoval(const QUuid &id)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_list.id != id || m_storage->exists(id))
        return;
    WishList replacement = replacementList();
    m_storage->save(replacement);
    switchTo(std::move(replacement), false);
    showToast(Langue::texte(QStringLiteral("Cette liste a été jetée sur un autre Mac.")));
}
