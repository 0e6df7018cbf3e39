// ListKeeper: creation, the one road to the sheet, and the launch.
#include "Model/ListKeeper.h"

#include "Model/ListNews.h"
#include "Model/ListShelves.h"
#include "Model/ListStore.h"
#include "Model/OpenListRecord.h"
#include "Support/Journal.h"

#include <QPointer>
#include <QThread>

ListKeeper::ListKeeper(Parts parts, QObject *parent)
    : QObject(parent), m_store(*parts.store), m_files(*parts.files), m_kept(*parts.kept), m_record(*parts.record),
      m_changes(*parts.changes), m_cloud(*parts.cloud), m_backups(*parts.backups), m_sweep(*parts.sweep),
      m_scratch(parts.scratch), m_images(*parts.images), m_scheduler(std::move(parts.scheduler)),
      m_journal(std::move(parts.journal)),
      m_arrivals(ListArrivals::Parts{parts.images, std::move(parts.readPictures),
                                     [store = QPointer<ListStore>(parts.store)](int by) {
                                         if (store)
                                             store->changeBusyCount(by);
                                     },
                                     this}),
      m_placeholder(m_store.list())
{
    Q_ASSERT(parts.store && parts.files && parts.kept && parts.record && parts.changes && parts.cloud &&
             parts.backups && parts.sweep && parts.images && m_scheduler);
    m_files.setOnOutcome([self = QPointer<ListKeeper>(this)](const ListFiles::Outcome &outcome) {
        if (self)
            self->written(outcome);
    });
    connect(&m_store, &ListStore::listChanged, this, [this] {
        if (!m_showing)
            scheduleAutosave();
    });
}

ListKeeper::~ListKeeper()
{
    m_files.setOnOutcome({});
    for (const Scheduler::Ticket ticket : {m_autosave, m_launchNet, m_troubleQuiet, m_retry})
        m_scheduler->cancel(ticket);
}

void ListKeeper::note(const QString &message) const
{
    if (m_journal)
        m_journal(message);
    else
        Journal::note([&] { return message; });
}

// ---- The road ------------------------------------------------------------------------------------

void ListKeeper::arrive(ListArrivals::Kind kind, const WishList &ahead, std::function<void()> then,
                        ListArrivals::Ticket ticket)
{
    ListArrivals::Arrival arrival{kind, ahead,
                                  [self = QPointer<ListKeeper>(this), then = std::move(then)] {
                                      if (self)
                                          then();
                                  },
                                  {}};
    if (ticket != 0)
        m_arrivals.arrive(ticket, std::move(arrival));
    else
        m_arrivals.arrive(std::move(arrival));
}

// A list from its file needs no save of its own: what differs from the file is saved where it is shown.
void ListKeeper::show(WishList list, ListStore::Replacing how)
{
    m_showing = true;
    m_store.replace(std::move(list), how);
    m_showing = false;
}

// Another list shows. What showed before the launch's list arrived is kept when it was edited.
void ListKeeper::switchTo(WishList list, bool savingCurrent)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const bool untouched = m_placeholder && m_store.list() == *m_placeholder;
    if (savingCurrent && !untouched)
        persistLeaving(m_store.list());
    m_placeholder.reset();
    m_gone.reset();
    show(std::move(list), ListStore::Replacing::another);
    m_record.set(m_store.list().id);
    m_store.raiseLibraryVersion();
    launchOver();
}

// ---- The launch ----------------------------------------------------------------------------------

struct ListKeeper::AtLaunch {
    std::vector<ListFiles::Outcome> rescued;       // what the last quit put in safety, brought back
    // The list to open as its rescue made it, when the folder refused it: shown all the same, the rescue
    // kept until a write of it works.
    std::optional<WishList> unwritten;
    QStringList carried;
    std::vector<ListFiles::Unreadable> unreadable; // rescues that did not read, set aside
    std::optional<QUuid> damaged;                  // the recorded list, which does not read
    std::vector<QUuid> lost;                       // lists the last quit could not put in safety
    std::optional<QUuid> open;                     // none: there is no list yet
    std::optional<WishList> ahead;
};

void ListKeeper::launch()
{
    m_launchTicket = m_arrivals.expect(ListArrivals::Kind::launching);
    QPointer<ListKeeper> self(this);
    m_launchNet = m_scheduler->schedule(launchWait, [self] {
        if (!self)
            return;
        self->m_launchNet = 0;
        self->m_arrivals.hurry(self->m_launchTicket);
        self->launchOver();
    });
    m_cloud.adoptAtLaunch([self] {
        if (self)
            self->folderSettled();
    });
}

// On the writer, in the folder settled: the list to open is the newest rescue's, else the recorded one
// (a recorded file that does not read is set aside and told), else the newest list.
void ListKeeper::folderSettled()
{
    QPointer<ListKeeper> self(this);
    m_files.afterWrites([&files = m_files, &kept = m_kept, &record = m_record, self] {
        files.finishSplits();
        AtLaunch read;
        for (const std::optional<KeptAside::Copy> &copy : kept.setAsideDamagedRescues())
            read.unreadable.push_back({{}, copy ? std::optional(copy->file) : std::nullopt, false,
                                       copy && kept.read(copy->file).has_value()});
        for (const KeptAside::Version &version : kept.rescues()) {
            ListFiles::BroughtBack back = files.bringBack(version);
            const bool written = back.outcome.kind != ListFiles::Outcome::Kind::failed;
            if (read.open != version.list.id)
                read.carried.clear();
            read.open = version.list.id;
            read.unwritten = written ? std::nullopt : std::optional(std::move(back.list));
            if (!written)
                read.carried << version.file;
            read.rescued.push_back(std::move(back.outcome));
        }
        read.lost = kept.takeLost();
        if (!read.open)
            read.open = record.current();
        read.ahead = read.open ? files.peek(*read.open) : std::nullopt;
        if (read.open && !read.ahead && files.exists(*read.open))
            read.damaged = read.open;
        for (const ListShelves::Summary &summary : read.ahead ? std::vector<ListShelves::Summary>{}
                                                               : ListShelves::summaries(files)) {
            read.open = summary.id;
            if ((read.ahead = files.peek(summary.id)))
                break;
        }
        if (!read.ahead)
            read.open.reset();
        files.handBack([self, read] {
            if (self)
                self->launchRead(read);
        });
    });
}

void ListKeeper::launchRead(const AtLaunch &read)
{
    for (const ListFiles::Unreadable &unreadable : read.unreadable)
        tellUnreadable(unreadable);
    m_launchDamaged = read.damaged;
    bool rescuedBack = false;
    for (const ListFiles::Outcome &outcome : read.rescued) {
        tellWritten(outcome);
        rescuedBack = true;
    }
    if (rescuedBack) {
        m_store.showNotice(ListNews::rescuedBack());
        m_store.raiseLibraryVersion();
    }
    if (!read.lost.empty())
        m_store.showNotice(ListNews::lost());
    const WishList ahead = read.unwritten ? *read.unwritten : read.ahead ? *read.ahead : WishList::makeNew();
    if (!read.open)
        m_launchNew = ahead;
    if (read.unwritten) {
        m_launchUnwritten = read.unwritten;
        m_carried.insert(read.unwritten->id, read.carried);
    }
    arrive(ListArrivals::Kind::launching, ahead, [this, open = read.open] { launchArrived(open); }, m_launchTicket);
}

// Taken in as it is now; without a list yet, a new one is saved. What was edited on what showed
// meanwhile (the launch's wait over) goes into it.
void ListKeeper::launchArrived(const std::optional<QUuid> &id)
{
    std::optional<WishList> loaded;
    if (id) {
        loaded = m_files.load(*id, [self = QPointer<ListKeeper>(this)](const ListFiles::Unreadable &unreadable) {
            if (self)
                self->tellUnreadable(unreadable);
        });
    }
    if (!loaded) {
        loaded = m_launchNew.value_or(WishList::makeNew());
        m_files.save(*loaded);
    }
    m_launchNew.reset();
    WishList shown = std::exchange(m_launchUnwritten, std::nullopt).value_or(*loaded);
    if (m_placeholder && !(m_store.list() == *m_placeholder)) {
        WishList base = *m_placeholder;
        WishList mine = m_store.list();
        base.id = mine.id = shown.id;
        shown = WishList::merged(base, mine, *loaded);
    }
    m_placeholder.reset();
    show(shown, ListStore::Replacing::quietly);
    if (m_record.current() != shown.id)
        m_record.set(shown.id);
    if (!id)
        m_store.raiseLibraryVersion(); // a new list
    if (!(shown == *loaded) || m_carried.contains(shown.id))
        save(shown);
    if (const std::optional<QUuid> damaged = std::exchange(m_launchDamaged, std::nullopt)) {
        // Set aside by the writer once the list shows.
        m_files.load(*damaged, [self = QPointer<ListKeeper>(this)](const ListFiles::Unreadable &unreadable) {
            if (!self)
                return;
            self->note(QStringLiteral("liste ouverte illisible, mise de côté : ") +
                       unreadable.copy.value_or(QStringLiteral("(copie impossible)")));
            self->tellUnreadable(unreadable);
        });
    }
    launchOver();
}

void ListKeeper::launchOver()
{
    m_scheduler->cancel(std::exchange(m_launchNet, 0));
    if (m_launched)
        return;
    m_launched = true;
    for (const std::function<void()> &then : std::exchange(m_whenLaunched, {}))
        then();
}

void ListKeeper::whenLaunched(std::function<void()> then)
{
    if (m_launched)
        then();
    else
        m_whenLaunched.push_back(std::move(then));
}
