// ListStore: the saves and what became of them. A list whose write failed is kept until a write of it
// works: the open one on the sheet, one the sheet left as it was left; it is tried again whenever a write
// works, and put in safety at quit.
#include "Model/DiskWords.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Support/Langue.h"

#include <QPointer>

// A write of the sheet's list carries the kept files it holds.
void ListStore::persist(const WishList &list)
{
    if (list.id == m_list.id && !m_returned.empty())
        m_storage->save(list, returnedOnceWritten());
    else
        m_storage->save(list);
}

// The list the sheet leaves, kept until the write that carries it is done and worked.
void ListStore::persistLeaving(const WishList &list)
{
    const std::optional<WishList> written = m_storage->base(list.id);
    if (written && *written == list && (list.id != m_list.id || m_returned.empty())) {
        m_storage->save(list); // its file holds it: nothing is asked, nor dated anew
        return;
    }
    Left &left = m_left[list.id];
    left.list = list;
    ++*left.pending;
    ListFiles::Then returned = list.id == m_list.id ? returnedOnceWritten() : ListFiles::Then{};
    m_storage->save(list, [pending = left.pending, returned](const ListFiles::Outcome &outcome) {
        if (returned)
            returned(outcome);
        --*pending;
    });
}

// A list whose last write failed after the sheet left it opens as it was left, with what changed
// elsewhere since (from the version the sheet last took in) merged in.
WishList ListStore::withUnsaved(WishList loaded, const std::optional<WishList> &base)
{
    const auto left = m_left.find(loaded.id);
    if (left == m_left.end() || !m_unsaved.contains(loaded.id))
        return loaded;
    const WishList mine = left->list;
    m_left.erase(left);
    return base ? WishList::merged(*base, mine, loaded) : WishList::union_(mine, loaded);
}

// The writer found another copy's version in the file and wrote both merged, or wrote a version from
// elsewhere: the sheet takes it in as it takes in a change made elsewhere.
void ListStore::written(const Storage::WriteOutcome &outcome)
{
    using Kind = Storage::WriteOutcome::Kind;
    if (outcome.setAside)
        tellUnreadable(*outcome.setAside);
    if (outcome.id == m_list.id)
        for (const QUuid &piece : outcome.moved)
            m_moved.insert(piece);
    if (!outcome.splitOff.empty())
        showToast(Langue::texte(QStringLiteral("Ta liste ne tenait plus sur une feuille : la suite est dans « Mes listes ».")));
    if (outcome.broughtIn) { // a version from elsewhere: the sheet hears of it through a look
        if (outcome.kind == Kind::failed)
            note(QStringLiteral("synchro : copie en double laissée pour plus tard"));
        else if (outcome.kind == Kind::merged)
            syncFromDisk();
        return;
    }
    if (outcome.kind == Kind::failed)
        failedWrite(outcome);
    else
        wroteList(outcome.id, outcome.kind == Kind::removed);
    if (outcome.kind == Kind::merged)
        syncFromDisk();
}

// A failed save is told at once, then again on a failing save once saveTroubleRepeat has passed.
void ListStore::failedWrite(const Storage::WriteOutcome &outcome)
{
    ++m_failedSaves;
    m_unsaved.insert(outcome.id);
    if (m_troubleQuiet)
        return;
    note(QStringLiteral("enregistrement refusé, dit à l'enfant"));
    showToast(diskRefusal(FileSystem::causeOf(outcome.code)));
    m_troubleQuiet = m_scheduler->schedule(saveTroubleRepeat, [self = QPointer<ListStore>(this)] {
        if (self)
            self->m_troubleQuiet = 0;
    });
}

// A write that works has the lists still unsaved tried again; only once none is left does the sheet say
// it works again.
void ListStore::wroteList(const QUuid &id, bool removed)
{
    if (const auto left = m_left.find(id); left != m_left.end() && *left->pending == 0)
        m_left.erase(left);
    if (m_unsaved.isEmpty())
        return;
    m_unsaved.remove(id);
    if (!removed)
        retryUnsaved();
    if (!m_unsaved.isEmpty() || removed)
        return;
    m_scheduler->cancel(std::exchange(m_troubleQuiet, 0));
    note(QStringLiteral("enregistrement de nouveau possible"));
    showToast(Langue::texte(QStringLiteral("Ça y est, ta liste est de nouveau enregistrée 👍")));
}

void ListStore::retryUnsaved()
{
    for (const QUuid &id : std::as_const(m_unsaved)) {
        if (id == m_list.id)
            persist(m_list);
        else if (const auto left = m_left.find(id); left != m_left.end() && *left->pending == 0)
            persistLeaving(left->list);
    }
}

// Every list whose last write failed: the open one, and those the sheet left.
void ListStore::rescueIfUnsaved()
{
    if (m_storage->lastWriteFailed(m_list.id) && m_storage->rescue(m_list))
        forgetReturned(); // the new rescue holds what they held
    for (auto left = m_left.cbegin(); left != m_left.cend(); ++left) {
        if (left.key() != m_list.id && m_storage->lastWriteFailed(left.key()))
            m_storage->rescue(left->list);
    }
}
