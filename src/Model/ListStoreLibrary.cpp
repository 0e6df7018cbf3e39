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
    // The stack belongs to the window and is held weakly: once the window has destroyed it, there
    // is nothing to clear.
    if (m_undoStack)
        m_undoStack->clear();
}

void ListStore::raiseLibraryVersion()
{
    ++m_libraryVersion;
    emit libraryVersionChanged(m_libraryVersion);
}

// Only the first summary is tried. When nothing is saved, or that list does not load, a new list
// is made, so the caller always gets one to show.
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
    // Must come before publishList, which replaces m_list. deleteList passes false: saving here
    // would write the list just deleted back to storage.
    if (savingCurrent)
        persist(m_list);
    // The steps hold earlier states of the list being left; undoing one after the switch would put
    // that list over the new one.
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
    // Saved before the switch, so the new list is already in storage when raiseLibraryVersion
    // makes the library read again.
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
    QStringList names;
    PictureReading::Readers readers;
    for (const WishItem &item : loaded->items) {
        const QString &name = item.imageFile;
        // A picture used by several gifts is read once, and one known to be missing is not tried
        // again. names and readers grow together, so picture i belongs to name i.
        if (names.contains(name) || images().contains(name) || images().missing().contains(name))
            continue;
        names.append(name);
        readers.push_back(images().imageReader(name));
    }
    QPointer<ListStore> self(this);
    PictureReading::read(
        m_readPictures, std::move(readers), this, [self](int by) { if (self) self->changeBusyCount(by); },
        PictureReading::ReadThen([self, names, list = std::move(*loaded), request](
                                     const QList<QImage> &pictures, const std::function<void()> &finished) {
        if (!self)
            return;
        // The pictures are kept in the cache even if this request was overtaken meanwhile; they
        // are read already.
        for (qsizetype i = 0; i < names.size() && i < pictures.size(); ++i)
            self->images().insertRead(names.at(i), pictures.at(i));
        // An overtaken request also goes through openLoaded, which ignores it; finished must run
        // all the same to give the busy count back.
        if (request != self->m_openRequest || !self->m_prepareSwitch) {
            self->openLoaded(list, request);
            finished();
            return;
        }
        // What shows the list gets ready for it first; the bubble stays meanwhile.
        self->m_prepareSwitch(list, [self, list, request, finished] {
            if (self)
                self->openLoaded(list, request);
            finished();
        });
    }));
}

void ListStore::openLoaded(WishList list, quint64 request)
{
    // Checked again because time has passed since openList: a later request may have replaced this
    // one, or the list may have opened by another way.
    if (request != m_openRequest || list.id == m_list.id)
        return;
    note(QStringLiteral("liste ouverte"));
    switchTo(std::move(list), true);
}

void ListStore::deleteList(const QUuid &id)
{
    // Removed first, so that replacementList does not choose the deleted list again.
    m_storage->remove(id);
    if (id == m_list.id) {
        WishList replacement = replacementList();
        m_storage->save(replacement);
        switchTo(std::move(replacement), false);
    } else {
        // switchTo raises the version itself; only the deletion of a list that is not open needs
        // it here.
        raiseLibraryVersion();
    }
    // Gathered after a possible switch, so these are the pictures of the list now open, not of the
    // deleted one.
    QSet<QString> pictures;
    for (const WishItem &item : m_list.items)
        pictures.insert(item.imageFile);
    m_storage->collectGarbage(pictures);
}

void ListStore::setICloudSync(bool on)
{
    // The latest edits are saved before the folder changes, since the list shown is then replaced
    // by the one loadCurrent gives.
    persist(m_list);
    if (!m_storage->useICloud(on)) {
        showToast(Langue::texte(
            QStringLiteral("Active iCloud Drive dans Réglages Système → ton nom → iCloud, puis réessaie.")));
        return;
    }
    // A picture missing from the former folder may be in the new one, and openList skips the names
    // still marked as missing.
    images().forgetMissing();
    WishList loaded = m_storage->loadCurrent();
    clearUndo();
    const AnimationSpec none = AnimationSpec::none();
    m_sheet.clear(none);
    publishList(std::move(loaded), none);
    m_base = m_list;
    raiseLibraryVersion();
    showToast(Langue::texte(
        on ? QStringLiteral("Synchro iCloud activée : tes listes sont dans iCloud Drive, sur tous tes Mac.")
           : QStringLiteral("Synchro iCloud désactivée : tes listes restent sur ce Mac.")));
}

void ListStore::restoreBackup(const QString &folder)
{
    persist(m_list);
    const int restored = m_storage->restoreBackup(folder);
    // Restored pictures may include some marked as missing. The open list stays as it is; only the
    // library reads again.
    images().forgetMissing();
    raiseLibraryVersion();
    showToast(Langue::texte(
        restored < 1 ? QStringLiteral("Rien à restaurer dans ce dossier.")
                     : QStringLiteral("Sauvegarde restaurée : tes listes sont dans « Mes listes ».")));
}
