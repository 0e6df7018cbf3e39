// ListKeeper: taking in what changed in the working folder.
#include "Model/ChangeScan.h"
#include "Model/ImageCache.h"
#include "Model/ListKeeper.h"
#include "Model/ListNews.h"
#include "Model/ListStore.h"

#include <QPointer>
#include <QThread>

void ListKeeper::syncFromDisk()
{
    const ChangeScan::Changes changes = m_changes.changesSinceLastLook();
    if (changes.isEmpty())
        return;
    for (const ListFiles::Unreadable &unreadable : changes.setAside) // conflict copies
        tellUnreadable(unreadable, fromElsewhere(unreadable.id));
    const QUuid id = m_store.list().id;
    if (changes.removed.contains(id))
        confirmRemoval(id);
    else if (changes.changed.contains(id))
        takeInFromDisk(id);
    if (!changes.changed.isEmpty() || !changes.removed.isEmpty())
        m_store.raiseLibraryVersion();
    if (changes.imagesChanged) {
        const QSet<QString> failed = m_images.missing();
        m_images.forgetMissing();
        redrawWithPictures(failed);
    }
}

// The open list's file changed: the version there comes by the road and is taken in (ListFiles::load)
// only once its pictures are read, in the turn it is shown, so that no save of the sheet is checked
// against a version the sheet does not show yet.
void ListKeeper::takeInFromDisk(const QUuid &id, Taking taking)
{
    const std::optional<WishList> disk = m_files.peek(id);
    if (!disk) {
        QPointer<ListKeeper> self(this);
        if (!m_files.load(
                id,
                [self](const ListFiles::Unreadable &unreadable) {
                    if (self)
                        self->tellUnreadable(unreadable, ListNews::Whose::elsewhereOpen);
                },
                ListFiles::Damaged::writtenOver)) {
            // Damaged (a broken transfer, a list over the limits): the good list on the sheet goes back
            // at once; the damaged version is set aside by the load, and told as at launch.
            save(m_store.list());
            note(QStringLiteral("synchro : liste ouverte illisible, réécrite"));
        }
        return;
    }
    if (*disk == m_store.list()) {
        m_files.load(id); // the same list: taken in as it is
        return;
    }
    arrive(ListArrivals::Kind::changed, *disk, [this, id, taking] { takeInChanged(id, taking); });
}

// Gone or damaged meanwhile, or what the sheet last took in or wrote (a touch of the file): a later look
// tells.
void ListKeeper::takeInChanged(const QUuid &id, Taking taking)
{
    const WishList &mine = m_store.list();
    if (mine.id != id)
        return;
    const std::optional<WishList> base = m_files.base(id);
    const std::optional<WishList> taken = m_files.load(id);
    if (!taken || *taken == mine || (base && *taken == *base))
        return;
    WishList merged = base ? WishList::merged(*base, mine, *taken) : WishList::union_(mine, *taken);
    const bool differs = !(merged == *taken);
    show(std::move(merged), taking == Taking::changed ? ListStore::Replacing::merged
                                                                  : ListStore::Replacing::another);
    if (differs)
        save(m_store.list());
    if (taking == Taking::changed) {
        note(QStringLiteral("synchro : liste mise à jour depuis un autre Mac"));
        m_store.showToast(ListNews::updatedElsewhere());
    }
}

// The open list's pictures among those that failed to load (now forgotten) come by the road, then the
// views draw again.
void ListKeeper::redrawWithPictures(const QSet<QString> &failed)
{
    QPointer<ListStore> store(&m_store);
    m_arrivals.arrive({.kind = ListArrivals::Kind::redrawing,
                       .ahead = m_store.list(),
                       .arrive =
                           [store] {
                               if (store)
                                   store->redrawPictures();
                           },
                       .retrying = failed});
}

void ListKeeper::confirmRemoval(const QUuid &id)
{
    m_scheduler->schedule(removalCheckDelay, [self = QPointer<ListKeeper>(this), id] {
        if (self)
            self->finishRemoval(id);
    });
}

void ListKeeper::finishRemoval(const QUuid &id)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_store.list().id != id || m_files.exists(id))
        return;
    m_gone = id;
    replaceOpenList(m_arrivals.expect(ListArrivals::Kind::opening), ListNews::removedElsewhere());
}
