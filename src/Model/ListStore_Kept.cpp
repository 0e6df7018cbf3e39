// ListStore: what was put in safety or set aside comes back, and the notices that tell of it stay until
// they are read.
#include "Model/ListCoding.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Support/Langue.h"

#include <QDir>
#include <QPointer>
#include <atomic>

namespace {

// A path as a person can follow it: the home folder as "~".
QString shownPath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// A version kept aside, back into the list it is a version of (current: that list as it is now): three
// ways from the version it was edited from when that is known (a side that changed a piece or a text
// wins, the list as it is now when both did); else with every piece of either, the kept version's
// texts and pieces winning, since nothing tells what the list as it is now changed.
WishList backInto(const KeptAside::Version &kept, const std::optional<WishList> &current)
{
    if (!current)
        return kept.list;
    if (kept.base)
        return WishList::merged(*kept.base, *current, kept.list);
    return WishList::union_(kept.list, *current);
}

} // namespace

// ---- Notices -------------------------------------------------------------------------------------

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

void ListStore::showLaunchNews()
{
    QPointer<ListStore> self(this);
    m_storage->whenWritten([self] {
        if (self)
            self->tellLaunchNews();
    });
}

void ListStore::tellLaunchNews()
{
    if (const std::optional<ListFiles::Unreadable> unreadable = m_storage->takeUnreadable())
        tellUnreadable(*unreadable);
    if (std::exchange(m_rescuedBack, false))
        showNotice(Langue::texte(
            QStringLiteral("La dernière fois, je n'ai pas pu enregistrer ta liste : je l'avais mise à l'abri, la revoilà 👍")));
    if (!m_storage->takeLost().empty())
        showNotice(Langue::texte(QStringLiteral("La dernière fois, je n'ai pas pu enregistrer ta liste, ni la mettre à "
                                                "l'abri : ses derniers changements sont perdus 😢")));
}

// A copy that reads is offered back in the library; one that does not is named where it is.
void ListStore::tellUnreadable(const ListFiles::Unreadable &unreadable)
{
    QString text = unreadable.tooLarge
                       ? Langue::texte(QStringLiteral("Ta liste est trop grande pour ta feuille, je n'arrive pas à la lire 😟"))
                       : Langue::texte(QStringLiteral("Ta liste est abîmée, je n'arrive pas à la lire 😟"));
    if (unreadable.takeable)
        text += QLatin1Char(' ') +
                Langue::texte(QStringLiteral("Je l'ai mise de côté : tu peux la reprendre dans « Mes listes »."));
    else if (unreadable.copy)
        text += QLatin1Char(' ') + Langue::texte(QStringLiteral("J'en ai gardé une copie :")) + QLatin1Char(' ') +
                shownPath(*unreadable.copy);
    showNotice(text);
    raiseLibraryVersion();
}

// ---- Taking back -----------------------------------------------------------------------------------

std::pair<WishList, ListStore::Returned> ListStore::keepBack(const WishList &back, const QString &file)
{
    std::vector<WishList> parts = ListCoding::split(back);
    auto written = std::make_shared<std::atomic<bool>>(true);
    if (parts.size() > 1)
        showToast(Langue::texte(QStringLiteral("Ta liste ne tenait plus sur une feuille : la suite est dans « Mes listes ».")));
    // Written before the sheet's list, on the same writer: their outcomes are known when its write is done.
    for (std::size_t i = 1; i < parts.size(); ++i)
        m_storage->save(parts[i], [written](const ListFiles::Outcome &outcome) {
            if (outcome.kind == ListFiles::Outcome::Kind::failed)
                *written = false;
        });
    return {std::move(parts.front()), Returned{file, written, std::make_shared<std::atomic<bool>>(false)}};
}

// What the last sessions put in safety comes back by itself, oldest first, into its list; each list is
// written, and a rescue's file goes with the write that carries it (it stays while the folder refuses,
// to come back at the next launch). The newest one's list opens.
void ListStore::returnRescued()
{
    const std::vector<KeptAside::Version> rescued = m_storage->rescues();
    for (const KeptAside::Version &version : rescued) {
        if (version.list.id != m_list.id && !m_returned.empty()) {
            persist(m_list); // the list an earlier rescue went into, before the next one's opens
            m_returned.clear();
        }
        const std::optional<WishList> current =
            version.list.id == m_list.id ? std::optional<WishList>(m_list) : m_storage->load(version.list.id);
        auto [back, returned] = keepBack(backInto(version, current), version.file);
        m_list = std::move(back);
        m_returned.push_back(std::move(returned));
        note(QStringLiteral("liste mise à l'abri revenue : ") + version.file);
    }
    if (rescued.empty())
        return;
    persist(m_list);
    m_storage->setCurrentID(m_list.id);
    m_rescuedBack = true;
}

ListFiles::Then ListStore::returnedOnceWritten()
{
    std::erase_if(m_returned, [](const Returned &returned) { return returned.forgotten->load(); });
    if (m_returned.empty())
        return {};
    return [storage = m_storage, returned = m_returned](const ListFiles::Outcome &outcome) {
        if (outcome.kind == ListFiles::Outcome::Kind::failed)
            return;
        for (const Returned &kept : returned) {
            if (*kept.splitOffWritten && !kept.forgotten->exchange(true))
                storage->forgetKept(kept.file); // on the writer
        }
    };
}

// The sheet's list is put in safety again, with what its kept files held.
void ListStore::forgetReturned()
{
    for (const Returned &kept : std::exchange(m_returned, {})) {
        if (*kept.splitOffWritten && !kept.forgotten->exchange(true))
            m_storage->forgetKept(kept.file);
    }
}

// Nothing is written before the list taken back shows: a take-back dropped on its way (another list
// opened, the quit) leaves the kept file where it is, still offered.
void ListStore::takeBack(const QString &file)
{
    const ListArrivals::Ticket ticket = m_arrivals.expect(ListArrivals::Kind::opening);
    QPointer<ListStore> self(this);
    m_storage->readKept(file, m_list.id, [self, ticket, file](std::optional<KeptAside::Version> kept,
                                                              std::optional<WishList> itsList) {
        if (self)
            self->keptRead(ticket, file, kept, itsList);
    });
}

void ListStore::keptRead(ListArrivals::Ticket ticket, const QString &file, const std::optional<KeptAside::Version> &kept,
                         const std::optional<WishList> &itsList)
{
    raiseLibraryVersion();
    if (!kept || !m_arrivals.onItsWay(ticket)) {
        m_arrivals.drop(ticket);
        return;
    }
    const std::optional<WishList> current =
        kept->list.id == m_list.id ? std::optional<WishList>(m_list) : itsList;
    note(QStringLiteral("liste reprise : ") + file);
    QPointer<ListStore> self(this);
    m_arrivals.arrive(ticket, {.kind = ListArrivals::Kind::opening,
                               .ahead = backInto(*kept, current),
                               .arrive =
                                   [self, kept = *kept] {
                                       if (self)
                                           self->takeBackArrived(kept);
                                   },
                               .retrying = {}});
}

// Into the list as it is when it shows: the open list with what was edited since, another list as its
// file holds it (taken in, to be written over).
void ListStore::takeBackArrived(const KeptAside::Version &kept)
{
    const bool open = kept.list.id == m_list.id;
    const std::optional<WishList> current =
        open ? std::optional<WishList>(m_list) : m_storage->load(kept.list.id);
    auto [back, returned] = keepBack(backInto(kept, current), kept.file);
    if (open) {
        clearUndo();
        const AnimationSpec spring = AnimationSpec::spring(0.45, 0.85);
        m_sheet.clear(spring);
        publishList(std::move(back), spring);
        play(Sound::rustle);
    } else {
        switchTo(std::move(back), true);
    }
    m_returned.push_back(std::move(returned));
    persist(m_list);
}
