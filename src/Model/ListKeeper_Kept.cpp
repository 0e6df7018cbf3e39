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
        const std::optional<ListFiles::Outcome> outcome =
            version ? std::optional(files.bringBack(*version).outcome) : std::nullopt;
        files.handBack([self, ticket, outcome, id = version ? std::optional(version->list.id) : std::nullopt] {
            if (self)
                self->broughtBack(ticket, id, outcome);
        });
    });
}

void ListKeeper::broughtBack(ListArrivals::Ticket ticket, const std::optional<QUuid> &id,
                             const std::optional<ListFiles::Outcome> &outcome)
{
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

void ListKeeper::tellWritten(const ListFiles::Outcome &outcome)
{
    if (outcome.setAside)
        tellUnreadable(*outcome.setAside);
    if (!outcome.splitOff.empty()) {
        m_store.showToast(ListNews::splitOff());
        m_store.raiseLibraryVersion();
    }
    if (outcome.trimmed)
        m_store.showToast(ListNews::trimmed());
}

void ListKeeper::tellUnreadable(const ListFiles::Unreadable &unreadable)
{
    m_store.showNotice(ListNews::unreadable(unreadable));
    m_store.raiseLibraryVersion();
}
