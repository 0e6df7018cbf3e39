// ListKeeper: creation, the one road to the sheet, and the launch.
#include "Model/ListKeeper.h"

#include "Model/ListNews.h"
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
    for (const Scheduler::Ticket ticket : {m_autosave, m_launchNet, m_launchHurry, m_troubleQuiet, m_retry})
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

void ListKeeper::launch()
{
    m_launchTicket = m_arrivals.expect(ListArrivals::Kind::launching);
    QPointer<ListKeeper> self(this);
    m_launchNet = m_scheduler->schedule(launchWait, [self] {
        if (!self)
            return;
        self->m_launchNet = 0;
        self->launchOver();
    });
    m_cloud.adoptAtLaunch([self] {
        if (self)
            self->folderSettled();
    });
}

// What the launch reads is read on the writer, in the folder settled.
void ListKeeper::folderSettled()
{
    QPointer<ListKeeper> self(this);
    m_files.afterWrites([&files = m_files, &kept = m_kept, &record = m_record, self] {
        files.handBack([self, found = LaunchRead::read(files, kept, record)]() mutable {
            if (self)
                self->launchRead(std::move(found));
        });
    });
}

void ListKeeper::launchRead(LaunchRead::Found read)
{
    for (const ListFiles::Unreadable &unreadable : read.unreadable)
        tellUnreadable(unreadable, ListNews::Whose::own);
    for (const ListFiles::Outcome &outcome : read.rescued)
        tellWritten(outcome);
    if (!read.rescued.empty()) {
        m_store.showNotice(ListNews::rescuedBack());
        m_store.raiseLibraryVersion();
    }
    if (!read.lost.empty())
        m_store.showNotice(ListNews::lost());
    if (!read.ahead) // no list yet
        read.ahead = WishList::makeNew();
    if (read.unwritten)
        m_unsaved.carry(read.unwritten->id, read.carried);
    const WishList ahead = read.unwritten.value_or(*read.ahead);
    m_launch = std::move(read);
    // Its pictures get as long as the launch would have (a cloud folder's merge took its share): cut
    // short, the list shows with looks painted as it paints.
    m_launchHurry = m_scheduler->schedule(launchWait, [self = QPointer<ListKeeper>(this)] {
        if (self) {
            self->m_launchHurry = 0;
            self->m_arrivals.hurry(self->m_launchTicket);
        }
    });
    arrive(ListArrivals::Kind::launching, ahead, [this] { launchArrived(); }, m_launchTicket);
}

// Taken in as it is now; without a list yet, a new one is saved. What was edited on what showed
// meanwhile (the launch's wait over) goes into it. A recorded list that does not read is set aside by
// the writer once the list shows.
void ListKeeper::launchArrived()
{
    LaunchRead::Found found = std::exchange(m_launch, {});
    const auto told = [self = QPointer<ListKeeper>(this)](const ListFiles::Unreadable &unreadable) {
        if (self)
            self->tellUnreadable(unreadable, ListNews::Whose::own);
    };
    std::optional<WishList> loaded = found.open ? m_files.load(*found.open, told) : std::nullopt;
    if (!loaded) {
        loaded = found.open ? WishList::makeNew() : *found.ahead;
        m_files.save(*loaded);
        m_store.raiseLibraryVersion();
    }
    WishList shown = found.unwritten.value_or(*loaded);
    if (m_placeholder && !(m_store.list() == *m_placeholder)) {
        WishList base = *m_placeholder, mine = m_store.list();
        base.id = mine.id = shown.id;
        shown = WishList::merged(base, mine, shown);
    }
    m_placeholder.reset();
    show(shown, ListStore::Replacing::quietly);
    if (m_record.current() != shown.id)
        m_record.set(shown.id);
    if (!(shown == *loaded) || m_unsaved.carries(shown.id))
        save(shown);
    if (found.damaged) {
        m_files.load(*found.damaged, [told, this](const ListFiles::Unreadable &unreadable) {
            note(QStringLiteral("liste ouverte illisible, mise de côté : ") +
                 unreadable.copy.value_or(QStringLiteral("(copie impossible)")));
            told(unreadable);
        });
    }
    launchOver();
}

void ListKeeper::launchOver()
{
    m_scheduler->cancel(std::exchange(m_launchNet, 0));
    if (listArrived())
        m_scheduler->cancel(std::exchange(m_launchHurry, 0));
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
