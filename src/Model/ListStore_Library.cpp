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
        persist(m_list);
    clearUndo();
    const AnimationSpec spring = AnimationSpec::spring(0.45, 0.85);
    m_sheet.clear(spring);
    publishList(std::move(list), spring);
    m_base = m_list;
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

void ListStore::openList(const QUuid &id)
{
    // Asking again, for this list or another, drops a switch still waiting for its pictures.
    const quint64 request = ++m_openRequest;
    if (id == m_list.id)
        return;
    std::optional<WishList> loaded = m_storage->load(id);
    if (!loaded)
        return;
    // The list appears whole: its pictures not yet in the cache are read first.
    QPointer<ListStore> self(this);
    readAhead(
        *loaded, Ahead::showing, [self, request] { return self && request == self->m_openRequest; },
        [self, list = *loaded, request] {
            if (self)
                self->openLoaded(list, request);
        });
}

void ListStore::openLoaded(WishList list, quint64 request)
{
    if (request != m_openRequest || list.id == m_list.id)
        return;
    note(QStringLiteral("liste ouverte"));
    switchTo(std::move(list), true);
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

// The GUI thread waits for the switch itself (Storage::useICloud); the list of the new folder is shown
// once its pictures are read, the autosave waiting meanwhile so that nothing is written over it first.
void ListStore::setICloudSync(bool on)
{
    persist(m_list);
    if (!m_storage->useICloud(on)) {
        showToast(Langue::texte(
            QStringLiteral("Active iCloud Drive dans Réglages Système → ton nom → iCloud, puis réessaie.")));
        return;
    }
    images().forgetMissing();
    WishList loaded = m_storage->loadCurrent();
    m_savesHeld = true;
    QPointer<ListStore> self(this);
    readAhead(loaded, Ahead::showing, [] { return true; }, [self, loaded, before = m_list, on] {
        if (self)
            self->showCloudList(loaded, before, on);
    });
}

void ListStore::showCloudList(WishList loaded, const WishList &before, bool on)
{
    m_savesHeld = false;
    // What was edited meanwhile is kept: merged into the same list, saved with another one.
    WishList shown = loaded;
    if (!(m_list == before)) {
        if (m_list.id == loaded.id)
            shown = WishList::merged(before, m_list, loaded);
        else
            persist(m_list);
    }
    clearUndo();
    const AnimationSpec none = AnimationSpec::none();
    m_sheet.clear(none);
    publishList(std::move(shown), none);
    m_base = loaded;
    if (!(m_list == loaded))
        persist(m_list);
    raiseLibraryVersion();
    showToast(Langue::texte(
        on ? QStringLiteral("Synchro iCloud activée : tes listes sont dans iCloud Drive, sur tous tes Mac.")
           : QStringLiteral("Synchro iCloud désactivée : tes listes restent sur ce Mac.")));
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
