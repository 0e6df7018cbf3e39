// ListStore: what the person is told. A toast goes by itself; a notice stays until it is read.
#include "Model/ListStore.h"

#include <QThread>

void ListStore::showToast(const QString &text)
{
    m_scheduler->cancel(m_toastHiding);
    m_toast = Toast{QUuid::createUuid(), text};
    emit toastChanged(m_toast, AnimationSpec::spring(0.35, 0.8));
    m_toastHiding = m_scheduler->schedule(toastLifetime, [self = QPointer<ListStore>(this)] {
        if (!self)
            return;
        Q_ASSERT(QThread::currentThread() == self->thread());
        self->m_toastHiding = 0;
        self->m_toast.reset();
        emit self->toastChanged(self->m_toast, AnimationSpec::easeInOut(0.3));
    });
}

void ListStore::showNotice(const QString &text)
{
    const QString shown = m_notice ? m_notice->text + QLatin1Char('\n') + text : text;
    m_notice = Toast{QUuid::createUuid(), shown};
    emit noticeChanged(m_notice);
}

void ListStore::dismissNotice()
{
    if (!m_notice)
        return;
    m_notice.reset();
    emit noticeChanged(m_notice);
}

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
