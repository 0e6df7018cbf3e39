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

WishList ListStore::keepBack(const WishList &back, const QString &file)
{
    const std::vector<WishList> parts = ListCoding::split(back);
    m_returned[parts.front().id].append(file);
    if (parts.size() > 1)
        showToast(Langue::texte(QStringLiteral("Ta liste ne tenait plus sur une feuille : la suite est dans « Mes listes ».")));
    auto pending = std::make_shared<std::atomic<int>>(int(parts.size()));
    auto failed = std::make_shared<std::atomic<bool>>(false);
    Storage *storage = m_storage;
    for (const WishList &part : parts) {
        storage->save(part, [storage, file, pending, failed](const ListFiles::Outcome &outcome) {
            if (outcome.kind == ListFiles::Outcome::Kind::failed)
                *failed = true;
            if (--*pending == 0 && !*failed)
                storage->forgetKept(file); // on the writer, once every part is written
        });
    }
    return parts.front();
}

// What the last sessions put in safety comes back by itself, oldest first, into its list; it is written,
// and its file goes once that works (it stays while the folder refuses, until a later rescue, which holds
// it, is made). The newest one's list opens.
void ListStore::returnRescued()
{
    const std::vector<KeptAside::Version> rescued = m_storage->rescues();
    for (const KeptAside::Version &version : rescued) {
        const std::optional<WishList> current =
            version.list.id == m_list.id ? std::optional<WishList>(m_list) : m_storage->peek(version.list.id);
        m_list = keepBack(backInto(version, current), version.file);
        note(QStringLiteral("liste mise à l'abri revenue : ") + version.file);
    }
    if (rescued.empty())
        return;
    m_storage->setCurrentID(m_list.id);
    m_rescuedBack = true;
}

// The kept files of a list that is now written, or put in safety again with what they held.
void ListStore::forgetReturned(const QUuid &id)
{
    for (const QString &file : m_returned.take(id))
        m_storage->forgetKept(file);
}

void ListStore::takeBack(const QString &file)
{
    const std::optional<KeptAside::Version> kept = m_storage->keptVersion(file);
    raiseLibraryVersion();
    if (!kept)
        return;
    const std::optional<WishList> current =
        kept->list.id == m_list.id ? std::optional<WishList>(m_list) : m_storage->peek(kept->list.id);
    const WishList back = keepBack(backInto(*kept, current), file);
    note(QStringLiteral("liste reprise : ") + file);
    QPointer<ListStore> self(this);
    m_arrivals.arrive({.kind = ListArrivals::Kind::opening,
                       .ahead = back,
                       .arrive =
                           [self, back, before = m_list] {
                               if (!self)
                                   return;
                               if (back.id == self->m_list.id)
                                   self->showTakenBack(back, before);
                               else
                                   self->switchTo(back, true);
                           },
                       .retrying = {}});
}

// Into the open list, as it was when it was taken back (before): what was edited since stays.
void ListStore::showTakenBack(const WishList &back, const WishList &before)
{
    clearUndo();
    const AnimationSpec spring = AnimationSpec::spring(0.45, 0.85);
    m_sheet.clear(spring);
    publishList(WishList::merged(before, m_list, back), spring);
    persist(m_list);
    play(Sound::rustle);
}
