/*
 * Takes lists to the store by ticket: enter() numbers them and keeps the one that counts in
 * latest_, read() fetches the missing pictures and runs prepare_, and reach() runs the arrival's
 * callback if its ticket is still latest_. A list dropped meanwhile ends quietly, though its
 * pictures still go into the cache. release() undoes what a ticket holds (the raised busy count,
 * the waiting saves, the change to follow), whether its list arrived or was dropped. Redrawing
 * arrivals never enter latest_ and skip that test.
 */
#include "Model/ListArrivals.h"

#include "Model/ImageCache.h"

#include <QStringList>
#include <utility>

ListArrivals::ListArrivals(Parts parts)
    : images_(*parts.images), read_(std::move(parts.read)), busy_(std::move(parts.busy)),
      context_(parts.context)
{
    Q_ASSERT(parts.images && read_ && busy_ && parts.context);
}

ListArrivals::Ticket ListArrivals::expect(Kind kind)
{
    const Ticket ticket = enter(kind);
    // Neither ticket becomes latest_, so release() would never lower a busy count raised for it.
    if (ticket == 0 || kind == Kind::redrawing)
        return ticket;
    // Set after enter(), which releases the former ticket by comparing it with expected_; set
    // sooner, the former busy count would stay raised.
    expected_ = ticket;
    if (kind == Kind::moved || kind == Kind::launching)
        held_ = ticket;
    busy_(1);
    return ticket;
}

void ListArrivals::arrive(Ticket ticket, Arrival arrival)
{
    if (onItsWay(ticket))
        latestList_ = arrival.ahead.id;
    if (arrival.kind == Kind::redrawing || onItsWay(ticket))
        read(ticket, std::move(arrival));
}

void ListArrivals::arrive(Arrival arrival)
{
    // Taken in from disk after the list it changes, which would not take it in itself.
    if (arrival.kind == Kind::changed && latest_ != 0 &&
        (latestKind_ == Kind::opening || latestKind_ == Kind::launching) && latestList_ == arrival.ahead.id) {
        // One change at most waits: a second one replaces the first.
        following_ = std::move(arrival);
        return;
    }
    const Ticket ticket = enter(arrival.kind);
    if (onItsWay(ticket))
        latestList_ = arrival.ahead.id;
    if (ticket != 0)
        read(ticket, std::move(arrival));
}

void ListArrivals::drop(Ticket ticket)
{
    if (onItsWay(ticket))
        release(ticket);
}

void ListArrivals::drop(Kind kind)
{
    if (latest_ != 0 && latestKind_ == kind)
        release(latest_);
}

bool ListArrivals::onItsWay(Ticket ticket) const
{
    return ticket != 0 && ticket == latest_;
}

void ListArrivals::hurry(Ticket ticket)
{
    // A copy, because reach() calls release(), which resets reading_ and would destroy the arrival
    // in use. When the pictures come later, the ticket is no longer latest_ and nothing is shown
    // twice.
    if (onItsWay(ticket) && reading_)
        reach(ticket, Arrival(*reading_));
}

ListArrivals::Ticket ListArrivals::enter(Kind kind)
{
    const Ticket ticket = ++tickets_;
    if (kind == Kind::redrawing)
        return ticket; // drops nothing and is never dropped
    if (kind == Kind::changed && latest_ != 0 && latestKind_ != Kind::changed)
        return 0;
    release(latest_);
    latest_ = ticket;
    latestKind_ = kind;
    return ticket;
}

void ListArrivals::release(Ticket ticket)
{
    // expected_ and held_ are 0 when unset, so a 0 let through would match them and lower the busy
    // count.
    if (ticket == 0)
        return;
    if (ticket == held_)
        held_ = 0;
    if (ticket == expected_) {
        expected_ = 0;
        busy_(-1);
    }
    if (ticket == latest_) {
        latest_ = 0;
        following_.reset();
        reading_.reset();
    }
}

// Pictures known to be missing are left out (the views find them missing as before); redrawing reads
// only those tried again.
void ListArrivals::read(Ticket ticket, Arrival arrival)
{
    QStringList names;
    PictureReading::Readers readers;
    const bool redrawing = arrival.kind == Kind::redrawing;
    if (!redrawing)
        reading_ = arrival;
    for (const WishItem &item : arrival.ahead.items) {
        const QString &name = item.imageFile;
        const bool wanted = redrawing ? arrival.retrying.contains(name) : !images_.missing().contains(name);
        if (names.contains(name) || images_.contains(name) || !wanted)
            continue;
        // names and readers grow together, since the pictures are matched to names by index below.
        // A picture two gifts share is read once.
        names.append(name);
        readers.push_back(images_.imageReader(item));
    }
    PictureReading::read(
        read_, std::move(readers), context_, busy_,
        PictureReading::ReadThen([this, guard = context_, names, ticket, arrival = std::move(arrival)](
                                     const QList<QImage> &pictures, const std::function<void()> &finished) {
            if (!guard)
                return;
            // A picture that cannot be read is left to the views, which find it missing as before.
            for (qsizetype i = 0; i < names.size() && i < pictures.size(); ++i) {
                if (!pictures.at(i).isNull())
                    images_.insertRead(names.at(i), pictures.at(i));
            }
            if (arrival.kind == Kind::redrawing || !prepare_ || !onItsWay(ticket)) {
                reach(ticket, arrival);
                finished();
                return;
            }
            // What shows the list gets ready for it first; the bubble stays meanwhile.
            prepare_(arrival.ahead, [this, guard, ticket, arrival, finished] {
                if (guard)
                    reach(ticket, arrival);
                finished();
            });
        }));
}

void ListArrivals::reach(Ticket ticket, const Arrival &arrival)
{
    if (arrival.kind == Kind::redrawing) {
        arrival.arrive();
        return;
    }
    if (!onItsWay(ticket))
        return; // a later list won
    // Taken out before release(), which would clear it. It goes on last and through arrive(), so
    // the usual rules apply if the callback has put another list on its way.
    std::optional<Arrival> next = std::exchange(following_, std::nullopt);
    release(ticket);
    arrival.arrive();
    if (next)
        arrive(std::move(*next));
}
