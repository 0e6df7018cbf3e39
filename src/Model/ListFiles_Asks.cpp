// ListFiles: the asks, one queue per list in the order the writer does them, and the hand-back of their
// outcomes to the GUI thread.
#include "Model/ListCoding.h"
#include "Model/ListFiles.h"
#include "Support/SerialQueue.h"

#include <QObject>

using namespace StorageFiles;

namespace {

// The list's file bytes; none, journaled, when it cannot be encoded.
std::optional<QByteArray> encoded(const WishList &list, const Note &note)
{
    try {
        return ListCoding::encode(list);
    } catch (const ListCoding::EncodeError &error) {
        note(QStringLiteral("enregistrement impossible : ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

} // namespace

void ListFiles::save(const WishList &list, bool mirror, Then then)
{
    std::optional<QByteArray> bytes = encoded(list, note_);
    if (!bytes)
        return;
    {
        // The list the file already holds, by content: opening, showing or switching writes nothing but
        // the mirror.
        std::lock_guard guard(lock_);
        const auto base = base_.find(list.id);
        if (!then && !asked_.count(list.id) && base != base_.end() &&
            (base->second.bytes == *bytes || base->second.list == list)) {
            if (mirror)
                writer_.post([this, bytes = *bytes] { writeMirror(bytes); });
            return;
        }
    }
    Ask asking{list, std::move(*bytes), mirror, 0, {}, {}, {}, {}, {}};
    if (then)
        asking.then.push_back(std::move(then));
    ask(list.id, std::move(asking));
}

bool ListFiles::asking(const QUuid &id) const
{
    std::lock_guard guard(lock_);
    return asked_.count(id) > 0;
}

void ListFiles::remove(const QUuid &id)
{
    ask(id, Ask{});
}

void ListFiles::bringIn(const QUuid &id, Incoming incoming, bool mirror, Then then)
{
    WishList to = incoming.to;
    to.id = id;
    std::optional<QByteArray> bytes = encoded(to, note_);
    if (!bytes)
        return;
    Ask asking{std::move(to), std::move(*bytes), mirror, 0, {}, std::move(incoming), {}, {}, {}};
    if (then)
        asking.then.push_back(std::move(then));
    ask(id, std::move(asking));
}

// A save or a removal takes the place of the one waiting last for the list (what waited on it waits on
// this one); a version from elsewhere is never replaced: what is asked after it waits behind it.
void ListFiles::ask(const QUuid &id, Ask asking)
{
    quint64 ticket = 0;
    {
        std::lock_guard guard(lock_);
        ticket = asking.ticket = ++tickets_;
        std::deque<Ask> &queue = asked_[id];
        if (!asking.incoming && !queue.empty() && !queue.back().incoming) {
            std::vector<Then> &earlier = queue.back().then;
            asking.then.insert(asking.then.begin(), earlier.begin(), earlier.end());
            queue.pop_back();
        }
        if (asking.list && !queue.empty())
            showBehind(asking, queue.back());
        queue.push_back(std::move(asking));
    }
    writer_.post([this, id, ticket] { doAsk(id, ticket); });
}

// Reads see what the writer will make of the ask once what is before it is on disk: a version from
// elsewhere merged into the file as it will be, a save merged with what came in before it.
void ListFiles::showBehind(Ask &asking, const Ask &before) const
{
    const WishList &earlier = before.shown ? *before.shown : *before.list;
    std::optional<WishList> shown;
    if (asking.incoming) {
        shown = asking.incoming->from ? WishList::merged(*asking.incoming->from, *asking.list, earlier)
                                      : WishList::union_(*asking.list, earlier);
    } else if (before.incoming || before.shown) {
        const auto base = base_.find(asking.list->id);
        shown = base != base_.end() ? WishList::merged(base->second.list, *asking.list, earlier)
                                    : WishList::union_(*asking.list, earlier);
    }
    if (!shown || *shown == *asking.list)
        return;
    try {
        asking.shownBytes = ListCoding::encode(*shown);
        asking.shown = std::move(shown);
    } catch (const ListCoding::EncodeError &) {
    }
}

void ListFiles::doAsk(const QUuid &id, quint64 ticket)
{
    Ask job;
    {
        std::lock_guard guard(lock_);
        const auto found = asked_.find(id);
        if (found == asked_.end() || found->second.empty() || found->second.front().ticket != ticket)
            return; // replaced by a later ask for this list
        job = found->second.front();
        found->second.front().then.clear(); // carried by this write, not by a later ask
    }
    Outcome outcome = job.incoming ? writeBroughtIn(id, job) : job.list ? writeList(id, job) : removeFile(id);
    outcome.broughtIn = job.incoming.has_value();
    {
        std::lock_guard guard(lock_);
        const auto found = asked_.find(id);
        if (found != asked_.end() && !found->second.empty() && found->second.front().ticket == ticket) {
            found->second.pop_front();
            if (found->second.empty())
                asked_.erase(found);
        }
        if (!job.incoming) {
            if (outcome.kind == Outcome::Kind::failed)
                failed_.insert(id);
            else
                failed_.erase(id);
        }
    }
    for (const Then &then : job.then)
        then(outcome);
    handBack([this, outcome] {
        if (onOutcome_)
            onOutcome_(outcome);
    });
}

void ListFiles::afterWrites(std::function<void()> task)
{
    writer_.post(std::move(task));
}

void ListFiles::flush()
{
    writer_.wait();
}

// The functions handed back travel under a standard lock; the event that delivers them carries nothing.
void ListFiles::handBack(std::function<void()> onGui)
{
    bool first = false;
    {
        std::lock_guard guard(handBackLock_);
        first = handedBack_.empty();
        handedBack_.push_back(std::move(onGui));
    }
    if (first)
        QMetaObject::invokeMethod(
            receiver_.get(), [this] { deliver(); }, Qt::QueuedConnection);
}

void ListFiles::deliver()
{
    std::vector<std::function<void()>> due;
    {
        std::lock_guard guard(handBackLock_);
        due.swap(handedBack_);
    }
    for (const auto &onGui : due)
        onGui();
}
