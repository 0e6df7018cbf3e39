// ListStore: switching, creating and deleting lists, the cloud folder and restoring backups.
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Support/Langue.h"

#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QUndoStack>

// ---- Switching and managing lists ----------------------------------------------------------------

namespace {

QString switchedText(bool on)
{
    return Langue::texte(
        on ? QStringLiteral("Synchro iCloud activée : tes listes sont dans iCloud Drive, sur tous tes Mac.")
           : QStringLiteral("Synchro iCloud désactivée : tes listes restent sur ce Mac."));
}

} // namespace

void ListStore::clearUndo()
{
    if (m_undoStack)
        m_undoStack->clear();
}

void ListStore::raiseLibraryVersion()
{
    ++m_libraryVersion;
    emit libraryVersionChanged(m_libraryVersion);
}

WishList ListStore::replacementList()
{
    const std::vector<Storage::Summary> saved = m_storage->summaries();
    if (!saved.empty()) {
        if (std::optional<WishList> newest = m_storage->load(saved.front().id))
            return *newest;
    }
    return WishList::makeNew();
}

void ListStore::switchTo(WishList list, bool savingCurrent)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (savingCurrent)
        persistLeaving(m_list);
    m_returned.clear(); // a kept file the sheet held and no write carried stays, offered again
    m_moved.clear();
    clearUndo();
    const AnimationSpec spring = AnimationSpec::spring(0.45, 0.85);
    m_sheet.clear(spring);
    publishList(std::move(list), spring);
    m_storage->setCurrentID(m_list.id);
    raiseLibraryVersion();
    play(Sound::rustle);
}

void ListStore::createList()
{
    WishList list = WishList::makeNew();
    m_storage->save(list);
    note(QStringLiteral("nouvelle liste créée"));
    switchTo(std::move(list), true);
    showToast(Langue::texte(QStringLiteral("Nouvelle liste ! L'ancienne t'attend dans « Mes listes ».")));
}

// The list comes by the arrivals' road; asking again, for this list or another, drops one still on its
// way. It is taken in (Storage::load) only once it is shown.
void ListStore::openList(const QUuid &id)
{
    const std::optional<WishList> ahead = id == m_list.id ? std::nullopt : m_storage->peek(id);
    if (!ahead) {
        m_arrivals.drop(ListArrivals::Kind::opening);
        return;
    }
    QPointer<ListStore> self(this);
    m_arrivals.arrive({.kind = ListArrivals::Kind::opening,
                       .ahead = *ahead,
                       .arrive =
                           [self, id] {
                               if (self)
                                   self->openLoaded(id);
                           },
                       .retrying = {}});
}

void ListStore::arriveAtLaunch(std::function<void()> shown)
{
    QPointer<ListStore> self(this);
    m_arrivals.arrive({.kind = ListArrivals::Kind::opening,
                       .ahead = m_list,
                       .arrive =
                           [self, shown = std::move(shown)] {
                               if (self)
                                   shown();
                           },
                       .retrying = {}});
}

void ListStore::openLoaded(const QUuid &id)
{
    if (id == m_list.id)
        return;
    const std::optional<WishList> base = m_storage->base(id);
    std::optional<WishList> list = m_storage->load(id);
    if (!list)
        return;
    note(QStringLiteral("liste ouverte"));
    switchTo(withUnsaved(std::move(*list), base), true);
}

void ListStore::deleteList(const QUuid &id)
{
    m_storage->remove(id);
    if (id == m_list.id) {
        WishList replacement = replacementList();
        m_storage->save(replacement);
        switchTo(std::move(replacement), false);
    } else {
        raiseLibraryVersion();
    }
    QSet<QString> pictures;
    for (const WishItem &item : m_list.items)
        pictures.insert(item.imageFile);
    m_storage->collectGarbage(pictures);
}

// The storage's writer moves the folder; the list of the new folder then comes by the arrivals' road,
// the busy count raised and the autosave waiting from the ask until it is shown, so that nothing is
// written over it first.
void ListStore::setICloudSync(bool on)
{
    persist(m_list);
    const ListArrivals::Ticket ticket = m_arrivals.expect(ListArrivals::Kind::moved);
    QPointer<ListStore> self(this);
    m_storage->useICloud(on, [self, ticket, before = m_list, on](Storage::Switched switched) {
        if (self)
            self->folderSwitched(ticket, before, on, switched);
    });
}

void ListStore::folderSwitched(ListArrivals::Ticket ticket, const WishList &before, bool on, Storage::Switched switched)
{
    if (!switched) {
        m_arrivals.drop(ticket);
        tellSwitchRefused(on, switched.why);
        return;
    }
    images().forgetMissing();
    if (!m_arrivals.onItsWay(ticket)) { // another list was opened meanwhile
        raiseLibraryVersion();
        showToast(switchedText(on));
        return;
    }
    QPointer<ListStore> self(this);
    const WishList ahead = m_storage->peekCurrent().value_or(WishList{});
    m_arrivals.arrive(ticket, {.kind = ListArrivals::Kind::moved,
                               .ahead = ahead,
                               .arrive =
                                   [self, before, on] {
                                       if (self)
                                           self->showCloudList(before, on);
                                   },
                               .retrying = {}});
}

// The storage journaled why; the person hears it in the same words.
void ListStore::tellSwitchRefused(bool on, Storage::Switched::Why why)
{
    if (!on)
        showToast(Langue::texte(QStringLiteral("Je n'ai pas pu ramener tes listes sur ce Mac : elles restent dans iCloud Drive 😟")));
    else if (why == Storage::Switched::Why::notCarried)
        showToast(Langue::texte(QStringLiteral("Je n'ai pas pu emmener tes listes dans iCloud Drive : elles restent sur ce Mac 😟")));
    else
        showToast(Langue::texte(QStringLiteral("Active iCloud Drive dans Réglages Système → ton nom → iCloud, puis réessaie.")));
}

void ListStore::showCloudList(const WishList &before, bool on)
{
    const WishList loaded = m_storage->loadCurrent();
    // What was edited meanwhile is kept: merged into the same list, saved with another one.
    WishList shown = loaded;
    if (!(m_list == before)) {
        if (m_list.id == loaded.id)
            shown = WishList::merged(before, m_list, loaded);
        else
            persistLeaving(m_list);
    }
    if (m_list.id != loaded.id)
        m_returned.clear();
    clearUndo();
    const AnimationSpec none = AnimationSpec::none();
    m_sheet.clear(none);
    publishList(std::move(shown), none);
    if (!(m_list == loaded))
        persist(m_list);
    raiseLibraryVersion();
    showToast(switchedText(on));
}

// The backup's pictures are copied by the storage's writer; once they are there, the open list's pictures
// the cache lacks are read on the workers and the sheet draws again. The busy count covers both.
void ListStore::restoreBackup(const QString &folder)
{
    persist(m_list);
    const int restored = m_storage->restoreBackup(folder);
    raiseLibraryVersion();
    showToast(Langue::texte(
        restored < 1 ? QStringLiteral("Rien à restaurer dans ce dossier.")
                     : QStringLiteral("Sauvegarde restaurée : tes listes sont dans « Mes listes ».")));
    changeBusyCount(1);
    QPointer<ListStore> self(this);
    const QSet<QString> failed = images().missing();
    images().forgetMissing();
    m_storage->whenWritten([self, failed] {
        if (!self)
            return;
        self->redrawWithPictures(failed);
        self->changeBusyCount(-1);
    });
}
