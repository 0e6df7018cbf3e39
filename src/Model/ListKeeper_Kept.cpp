// ListKeeper: what was put in safety or set aside comes back into its list, and how the person hears of
// what became of their lists' files.
#include "Model/DiskWords.h"
#include "Model/ListKeeper.h"
#include "Model/ListNews.h"
#include "Model/ListStore.h"

#include <QPointer>

// The kept version is merged into its list on the writer (its file goes once written), then that list
// shows: the open one takes its file in, another opens. Asking for another list meanwhile wins over
// showing it, never over the take-back itself.
void ListKeeper::takeBack(const QString &file)
{
    const ListArrivals::Ticket ticket = m_arrivals.expect(ListArrivals::Kind::opening);
    QPointer<ListKeeper> self(this);
    m_files.afterWrites([&files = m_files, &kept = m_kept, self, ticket, file] {
        const std::optional<KeptAside::Version> version = kept.read(file);
        std::optional<ListFiles::BroughtBack> back;
        if (version)
            back = files.bringBack(*version);
        files.handBack([self, ticket, outcome = back ? std::optional(back->outcome) : std::nullopt,
                        forgotten = back ? back->forgotten : QStringList(),
                        id = version ? std::optional(version->list.id) : std::nullopt] {
            if (self)
                self->broughtBack(ticket, id, outcome, forgotten);
        });
    });
}

void ListKeeper::broughtBack(ListArrivals::Ticket ticket, const std::optional<QUuid> &id,
                             const std::optional<ListFiles::Outcome> &outcome, const QStringList &forgotten)
{
    m_store.withdrawNotices(forgotten);
    m_store.raiseLibraryVersion();
    if (outcome)
        tellWritten(*outcome);
    if (!outcome || outcome->kind == ListFiles::Outcome::Kind::failed || !m_arrivals.onItsWay(ticket)) {
        m_arrivals.drop(ticket);
        if (outcome && outcome->kind == ListFiles::Outcome::Kind::failed) // still offered
            m_store.showToast(diskRefusal(FileSystem::causeOf(outcome->code)));
        return;
    }
    note(QStringLiteral("liste reprise"));
    if (*id == m_store.list().id) {
        m_arrivals.drop(ticket);
        takeInFromDisk(*id, Taking::takenBack);
        return;
    }
    const std::optional<WishList> ahead = m_files.peek(*id);
    if (!ahead) {
        m_arrivals.drop(ticket);
        return;
    }
    arrive(ListArrivals::Kind::opening, *ahead, [this, id = *id] { openLoaded(id); }, ticket);
}

void ListKeeper::dismissKept(const QString &file)
{
    QPointer<ListKeeper> self(this);
    m_files.afterWrites([&files = m_files, &kept = m_kept, self, file] {
        const QStringList gone = kept.isSetAside(file) ? kept.forget(file) : QStringList();
        files.handBack([self, file, gone] {
            if (!self)
                return;
            if (gone.contains(file))
                self->note(QStringLiteral("copie mise de côté jetée : ") + gone.join(QStringLiteral(", ")));
            else
                self->m_store.showToast(ListNews::notThrownAway());
            self->m_store.withdrawNotices(gone);
            self->m_store.raiseLibraryVersion();
        });
    });
}

// Another copy's version the writer found there is from elsewhere.
void ListKeeper::tellWritten(const ListFiles::Outcome &outcome)
{
    if (outcome.setAside)
        tellUnreadable(*outcome.setAside, fromElsewhere(outcome.id));
    if (!outcome.splitOff.empty()) {
        m_store.showToast(ListNews::splitOff());
        m_store.raiseLibraryVersion();
    }
    if (outcome.trimmed)
        m_store.showToast(ListNews::trimmed());
}

// The notice offers the copy until it is taken back or thrown away.
void ListKeeper::tellUnreadable(const ListFiles::Unreadable &unreadable, ListNews::Whose whose)
{
    m_store.showNotice(ListNews::unreadable(unreadable, whose), unreadable.copy.value_or(QString()));
    m_store.raiseLibraryVersion();
}

ListNews::Whose ListKeeper::fromElsewhere(const QUuid &id) const
{
    return id == m_store.list().id ? ListNews::Whose::elsewhereOpen : ListNews::Whose::elsewhereOther;
}
