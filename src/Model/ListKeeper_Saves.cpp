// ListKeeper: the saves and what became of them. A list whose write failed is kept (UnsavedLists) until a write of it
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
    m_unsaved.leave(list);
    save(list);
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
    m_unsaved.failed(outcome.id);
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
    if (!m_unsaved.wrote(id) && !m_unsaved.any())
        return;
    if (!removed)
        retryUnsaved();
    if (m_unsaved.any() || removed)
        return;
    m_scheduler->cancel(std::exchange(m_troubleQuiet, 0));
    m_scheduler->cancel(std::exchange(m_retry, 0));
    m_retryDelay = retryFirst;
    note(QStringLiteral("enregistrement de nouveau possible"));
    m_store.showToast(ListNews::savedAgain());
}

void ListKeeper::retryUnsaved()
{
    for (const WishList &list : m_unsaved.toWrite(m_store.list()))
        save(list);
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
        if (!self->m_unsaved.any())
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
    m_unsaved.rescue(m_store.list());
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
