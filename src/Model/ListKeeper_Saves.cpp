// ListKeeper: the saves and what became of them. A list whose write failed is kept until a write of it
// works: the open one on the sheet, one the sheet left as it was left. All of them are tried again soon
// after (retryFirst, doubling up to retryLongest) and whenever another write works, and put in safety at
// quit.
#include "Model/DiskWords.h"
#include "Model/ListKeeper.h"
#include "Model/ListNews.h"
#include "Model/ListStore.h"
#include "Model/OpenListRecord.h"

#include <QPointer>
#include <QThread>
#include <algorithm>

// Every change restarts the wait; the latest list is saved once it ends, unless a list is on its way
// into a folder being settled.
void ListKeeper::scheduleAutosave()
{
    m_scheduler->cancel(m_autosave);
    m_autosave = m_scheduler->schedule(
        autosaveDelay,
        [self = QPointer<ListKeeper>(this)] {
            if (!self)
                return;
            Q_ASSERT(QThread::currentThread() == self->thread());
            self->m_autosave = 0;
            if (self->m_arrivals.holdsSaves())
                self->scheduleAutosave();
            else
                self->save(self->m_store.list());
        },
        Qt::PreciseTimer);
}

// What showed before the launch's list arrived is written only once it was edited; a deleted list never.
void ListKeeper::save(const WishList &list)
{
    if ((m_placeholder && list == *m_placeholder) || (m_gone && list.id == *m_gone))
        return;
    m_files.save(list, m_scratch && list.id == m_store.list().id && m_record.current() == list.id);
}

std::optional<WishList> ListKeeper::base() const
{
    return m_files.base(m_store.list().id);
}

// The list the sheet leaves, kept until a write of it works.
void ListKeeper::persistLeaving(const WishList &list)
{
    if (m_gone && list.id == *m_gone)
        return;
    const std::optional<WishList> written = m_files.base(list.id);
    if (!(written && *written == list))
        m_left.insert(list.id, list);
    save(list);
}

// A list whose last write failed after the sheet left it opens as it was left, with what changed
// elsewhere since (from the version the sheet last took in) merged in.
WishList ListKeeper::withUnsaved(WishList loaded, const std::optional<WishList> &base)
{
    const auto left = m_left.find(loaded.id);
    if (left == m_left.end() || !m_unsaved.contains(loaded.id))
        return loaded;
    const WishList mine = *left;
    m_left.erase(left);
    return base ? WishList::merged(*base, mine, loaded) : WishList::union_(mine, loaded);
}

// The writer found another copy's version in the file and wrote both merged, or held the list to the
// limits, or wrote a version from elsewhere: the sheet takes it in as it takes in a change made elsewhere.
void ListKeeper::written(const ListFiles::Outcome &outcome)
{
    using Kind = ListFiles::Outcome::Kind;
    tellWritten(outcome);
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
void ListKeeper::failedWrite(const ListFiles::Outcome &outcome)
{
    ++m_failedSaves;
    m_unsaved.insert(outcome.id);
    scheduleRetry();
    if (m_troubleQuiet)
        return;
    note(QStringLiteral("enregistrement refusé, dit à l'enfant"));
    m_store.showToast(diskRefusal(FileSystem::causeOf(outcome.code)));
    m_troubleQuiet = m_scheduler->schedule(saveTroubleRepeat, [self = QPointer<ListKeeper>(this)] {
        if (self)
            self->m_troubleQuiet = 0;
    });
}

// A write that works has the lists still unsaved tried again; only once none is left does the sheet say
// it works again.
void ListKeeper::wroteList(const QUuid &id, bool removed)
{
    if (!m_files.asking(id)) {
        m_left.remove(id);
        forgetCarried(id);
    }
    if (m_unsaved.isEmpty())
        return;
    m_unsaved.remove(id);
    if (!removed)
        retryUnsaved();
    if (!m_unsaved.isEmpty() || removed)
        return;
    m_scheduler->cancel(std::exchange(m_troubleQuiet, 0));
    m_scheduler->cancel(std::exchange(m_retry, 0));
    m_retryDelay = retryFirst;
    note(QStringLiteral("enregistrement de nouveau possible"));
    m_store.showToast(ListNews::savedAgain());
}

void ListKeeper::retryUnsaved()
{
    for (const QUuid &id : std::as_const(m_unsaved)) {
        if (m_files.asking(id))
            continue; // a write of it is on its way already
        if (id == m_store.list().id)
            save(m_store.list());
        else if (const auto left = m_left.find(id); left != m_left.end())
            save(*left);
    }
}

// While a list stays unsaved, it is tried again after a wait that doubles up to retryLongest: the file
// catches up soon after the folder takes writes again.
void ListKeeper::scheduleRetry()
{
    if (m_retry)
        return;
    m_retry = m_scheduler->schedule(m_retryDelay, [self = QPointer<ListKeeper>(this)] {
        if (!self)
            return;
        self->m_retry = 0;
        self->m_retryDelay = std::min(self->m_retryDelay * 2, retryLongest);
        if (self->m_unsaved.isEmpty())
            return;
        self->note(QStringLiteral("enregistrement essayé de nouveau"));
        self->retryUnsaved();
        self->scheduleRetry();
    });
}

void ListKeeper::saveAtQuit()
{
    save(m_store.list());
    m_files.flush();
    rescueIfUnsaved();
}

// Every list whose last write failed: the open one, and those the sheet left. A new rescue holds what the
// rescues it carried held.
void ListKeeper::rescueIfUnsaved()
{
    const WishList &open = m_store.list();
    if (m_files.lastFailed(open.id) && m_kept.rescue(open, m_files.baseOf(open.id)))
        forgetCarried(open.id);
    for (auto left = m_left.cbegin(); left != m_left.cend(); ++left) {
        if (left.key() != open.id && m_files.lastFailed(left.key()) &&
            m_kept.rescue(*left, m_files.baseOf(left.key())))
            forgetCarried(left.key());
    }
}

void ListKeeper::forgetCarried(const QUuid &id)
{
    for (const QString &file : m_carried.take(id))
        m_kept.forget(file);
}

// What showed before the launch's list arrived was never published: the latest list is then none.
std::function<void()> ListKeeper::lastWords(std::function<void(WishList &)> adding) const
{
    return [&files = m_files, &kept = m_kept, latest = m_store.latest(), adding = std::move(adding)] {
        WishList list = latest->list();
        files.flush();
        if (list.id.isNull())
            return;
        if (adding)
            adding(list);
        if (!files.holds(list))
            kept.rescue(list, files.baseOf(list.id));
    };
}
