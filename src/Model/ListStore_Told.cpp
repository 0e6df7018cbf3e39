// ListStore: what the person is told. A toast goes by itself; notices stay until read, one at a time.
#include "Model/ListStore.h"

#include <QThread>
#include <algorithm>

// A new toast replaces the one on show. The earlier hiding timer is cancelled first, or it would
// fire partway through and take the new text away early.
void ListStore::showToast(const QString &text)
{
    m_scheduler->cancel(m_toastHiding);
    m_toast = Toast{QUuid::createUuid(), text};
    emit toastChanged(m_toast, AnimationSpec::spring(0.35, 0.8));
    m_toastHiding = m_scheduler->schedule(toastLifetime, [self = QPointer<ListStore>(this)] {
        if (!self)
            return;
        Q_ASSERT(QThread::currentThread() == self->thread());
        // The timer has fired, so its handle is zeroed before the next toast passes it to cancel.
        self->m_toastHiding = 0;
        self->m_toast.reset();
        emit self->toastChanged(self->m_toast, AnimationSpec::easeInOut(0.3));
    });
}

void ListStore::showNotice(const QString &text, const QString &about)
{
    // Only a notice with an about can be refused as a repeat; with an empty one, the same text
    // queues again.
    if (!about.isEmpty() && std::any_of(m_notices.begin(), m_notices.end(), [&](const Notice &notice) {
            return notice.about == about && notice.toast.text == text;
        }))
        return;
    m_notices.push_back(Notice{Toast{QUuid::createUuid(), text}, about});
    showFirstNotice();
}

void ListStore::dismissNotice()
{
    if (m_notices.empty())
        return;
    m_notices.pop_front();
    showFirstNotice();
}

void ListStore::withdrawNotices(const QStringList &files)
{
    // Notices with an empty about stay queued until dismissed.
    std::erase_if(m_notices, [&](const Notice &notice) { return !notice.about.isEmpty() && files.contains(notice.about); });
    showFirstNotice();
}

// Emits only when the front of the queue differs from what is shown: a second notice queued behind
// a first changes nothing until dismissNotice pops that first one.
void ListStore::showFirstNotice()
{
    const std::optional<Toast> first = m_notices.empty() ? std::nullopt : std::optional(m_notices.front().toast);
    if (first == m_notice)
        return;
    m_notice = first;
    emit noticeChanged(m_notice);
}

// Each raise needs its matching lowering, as restoreBackup does with 1, then -1 once the writer is
// done.
void ListStore::changeBusyCount(int by)
{
    m_busyCount += by;
    emit busyCountChanged(m_busyCount);
}

void ListStore::raiseLibraryVersion()
{
    ++m_libraryVersion;
    emit libraryVersionChanged(m_libraryVersion);
}
