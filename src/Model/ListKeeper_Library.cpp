// ListKeeper: opening, new and deleted lists, the cloud folder switch and restoring backups.
#include "Model/Backups.h"
#include "Model/ImageCache.h"
#include "Model/ListKeeper.h"
#include "Model/ListNews.h"
#include "Model/ListShelves.h"
#include "Model/ListStore.h"
#include "Model/OpenListRecord.h"
#include "Model/PictureSweep.h"

#include <QPointer>

using Kind = ListArrivals::Kind;

void ListKeeper::createList()
{
    const WishList list = WishList::makeNew();
    arrive(Kind::opening, list, [this, list] {
        m_files.save(list);
        note(QStringLiteral("nouvelle liste créée"));
        switchTo(list, true);
        m_store.showToast(ListNews::newList());
    });
}

// Taken in (ListFiles::load) only once it shows; asking again, for this list or another, drops one
// still on its way.
void ListKeeper::openList(const QUuid &id)
{
    const std::optional<WishList> ahead = id == m_store.list().id ? std::nullopt : m_files.peek(id);
    if (!ahead) {
        m_arrivals.drop(Kind::opening);
        return;
    }
    arrive(Kind::opening, *ahead, [this, id] { openLoaded(id); });
}

void ListKeeper::openLoaded(const QUuid &id)
{
    if (id == m_store.list().id)
        return;
    const std::optional<WishList> base = m_files.base(id);
    std::optional<WishList> list = m_files.load(id);
    if (!list)
        return;
    note(QStringLiteral("liste ouverte"));
    switchTo(m_unsaved.reopened(std::move(*list), base), true);
}

// The open list, deleted, is never written again; the newest remaining list (or a new one) comes by the
// road in its place.
void ListKeeper::deleteList(const QUuid &id)
{
    m_files.remove(id);
    if (m_record.current() == id)
        m_record.set(std::nullopt);
    if (id == m_store.list().id) {
        m_gone = id;
        replaceOpenList(m_arrivals.expect(Kind::opening), {});
    } else {
        m_store.raiseLibraryVersion();
    }
    QSet<QString> pictures;
    for (const WishItem &item : m_store.list().items)
        pictures.insert(item.imageFile);
    m_sweep.collectGarbage(pictures);
}

// The newest list that reads is chosen on the writer, once the removal is done.
void ListKeeper::replaceOpenList(ListArrivals::Ticket ticket, const QString &toast)
{
    QPointer<ListKeeper> self(this);
    m_files.afterWrites([&files = m_files, self, ticket, toast] {
        files.handBack([self, ticket, toast, newest = ListShelves::newest(files)] {
            if (self)
                self->replacementFound(ticket, toast, newest);
        });
    });
}

void ListKeeper::replacementFound(ListArrivals::Ticket ticket, const QString &toast, const std::optional<WishList> &newest)
{
    const WishList ahead = newest.value_or(WishList::makeNew());
    arrive(Kind::opening, ahead, [this, newest, ahead, toast] {
        std::optional<WishList> shown = newest ? m_files.load(newest->id) : std::nullopt;
        if (!shown) {
            shown = newest ? WishList::makeNew() : ahead;
            m_files.save(*shown);
        }
        switchTo(std::move(*shown), false);
        if (!toast.isEmpty())
            m_store.showToast(toast);
    }, ticket);
}

// The storage's writer moves the folder; the list of the new folder then comes by the road, the busy count
// raised and the autosave waiting from the ask until it is shown, so that nothing is written over it first.
void ListKeeper::setICloudSync(bool on)
{
    save(m_store.list());
    const ListArrivals::Ticket ticket = m_arrivals.expect(Kind::moved);
    QPointer<ListKeeper> self(this);
    m_cloud.useICloud(on, [self, ticket, before = m_store.list(), on](CloudSync::Switched switched) {
        if (self)
            self->folderSwitched(ticket, before, on, switched);
    });
}

void ListKeeper::folderSwitched(ListArrivals::Ticket ticket, const WishList &before, bool on,
                                CloudSync::Switched switched)
{
    if (!switched) {
        m_arrivals.drop(ticket);
        m_store.showToast(ListNews::switchRefused(on, switched.why));
        return;
    }
    m_images.forgetMissing();
    if (!m_arrivals.onItsWay(ticket)) { // another list was opened meanwhile
        m_store.raiseLibraryVersion();
        m_store.showToast(ListNews::switched(on));
        return;
    }
    const std::optional<QUuid> open = m_record.current();
    const WishList ahead = (open ? m_files.peek(*open) : std::nullopt).value_or(before);
    arrive(Kind::moved, ahead, [this, before, on] { showCloudList(before, on); }, ticket);
}

// What was edited meanwhile is kept: merged into the same list, saved with another one.
void ListKeeper::showCloudList(const WishList &before, bool on)
{
    const std::optional<QUuid> open = m_record.current();
    std::optional<WishList> loaded = open ? m_files.load(*open) : std::nullopt;
    if (!loaded) {
        loaded = before;
        m_files.save(before);
    }
    WishList shown = *loaded;
    const WishList &now = m_store.list();
    if (!(now == before)) {
        if (now.id == loaded->id)
            shown = WishList::merged(before, now, *loaded);
        else
            persistLeaving(now);
    }
    show(shown, ListStore::Replacing::quietly);
    if (!(shown == *loaded))
        save(shown);
    m_store.raiseLibraryVersion();
    m_store.showToast(ListNews::switched(on));
}

// The backup's pictures are copied by the storage's writer; once they are there, the open list's pictures
// the cache lacks are read on the workers and the sheet draws again. The busy count covers both.
void ListKeeper::restoreBackup(const QString &folder)
{
    save(m_store.list());
    const int restored = m_backups.restore(folder);
    m_store.raiseLibraryVersion();
    m_store.showToast(ListNews::restored(restored));
    m_store.changeBusyCount(1);
    const QSet<QString> failed = m_images.missing();
    m_images.forgetMissing();
    QPointer<ListKeeper> self(this);
    m_files.afterWrites([&files = m_files, self, failed] {
        files.handBack([self, failed] {
            if (!self)
                return;
            self->redrawWithPictures(failed);
            self->m_store.changeBusyCount(-1);
        });
    });
}
