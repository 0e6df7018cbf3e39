#pragma once

#include "Model/PictureReading.h"
#include "Model/WishList.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class ImageCache;

// The one road a list takes to the sheet, whether it is the list the application opens on, opened from
// the library, made new, the one that replaces a list deleted, changed elsewhere, found in the folder just
// moved to, or given its pictures back by a restored backup. On its way the
// pictures the cache lacks are read on the workers (the busy count raised meanwhile) and whatever shows
// the lists gets ready for it (Prepare); then, on the store's thread and in one turn, the store takes the
// version on disk in and shows it, so that no save of the sheet falls between the two.
// The latest list on its way wins: a later one drops an earlier one, except that a change made
// elsewhere to the open list never drops another list on its way (it is dropped instead: that list is
// taken in from disk when it arrives), and a change to the very list on its way follows it once it has
// arrived. While the working folder moves (at launch too), the sheet's saves wait until the list of the
// folder is shown. One keeper owns one road; all of it runs on the GUI thread.
class ListArrivals final {
public:
    enum class Kind {
        launching, // the list the application opens on, known once the folder is settled
        opening,   // another list: from the library, new, or replacing one deleted
        changed,   // the open list, changed elsewhere
        moved,     // the list of the folder just moved to, known once the folder has moved
        redrawing, // the open list, some of its pictures back: only those are read, nothing else waits
    };
    // Work that whatever shows the lists does before another list is shown, such as painting its pieces;
    // it calls done on the store's thread when ready.
    using Prepare = std::function<void(const WishList &list, std::function<void()> done)>;
    struct Arrival {
        Kind kind = Kind::opening;
        WishList ahead;               // the version whose pictures are read and that is prepared for
        std::function<void()> arrive; // the store takes the list in and shows it
        QSet<QString> retrying;       // redrawing: the pictures tried again
    };
    using Ticket = quint64;

    // What the road works with; all required.
    struct Parts {
        ImageCache *images = nullptr;  // not owned
        PictureReading::Read read;     // runs the readers on the workers
        std::function<void(int)> busy; // raises or lowers the store's busy count
        QObject *context = nullptr;    // the keeper: nothing arrives once it is gone
    };

    explicit ListArrivals(Parts parts);
    void setPrepare(Prepare prepare) { prepare_ = std::move(prepare); }

    // A list on its way that is known only once other work is done (the folder moving): it drops what
    // was on its way as arrive() does, and from now the busy count is raised (and, moved, the saves
    // wait) until it arrives or is dropped.
    Ticket expect(Kind kind);
    // The list of an expected ticket goes on its way; nothing happens when the ticket was dropped.
    void arrive(Ticket ticket, Arrival arrival);
    void arrive(Arrival arrival);
    // The expected list will not come.
    void drop(Ticket ticket);
    // Drops the list on its way when it is of that kind (opening the list already open).
    void drop(Kind kind);
    bool onItsWay(Ticket ticket) const;
    // Shows the list on its way now when its pictures are still being read (they come to the views as
    // they are read); nothing when it is not known yet.
    void hurry(Ticket ticket);
    // The sheet's saves wait: the list of the folder just moved to (or settled at launch) is on its way.
    bool holdsSaves() const { return held_ != 0; }

private:
    // A ticket for a list of that kind, dropping what it wins over; 0 when it is dropped at once.
    Ticket enter(Kind kind);
    void read(Ticket ticket, Arrival arrival);
    void reach(Ticket ticket, const Arrival &arrival);
    void release(Ticket ticket);

    ImageCache &images_;
    const PictureReading::Read read_;
    const std::function<void(int)> busy_;
    QPointer<QObject> context_;
    Prepare prepare_;

    Ticket tickets_ = 0;
    Ticket latest_ = 0; // the list on its way that counts; 0 for none
    Kind latestKind_ = Kind::opening;
    QUuid latestList_;
    std::optional<Arrival> following_; // a change to the latest list, sent on once that list has arrived
    std::optional<Arrival> reading_;   // the latest list's, while its pictures are read
    Ticket expected_ = 0; // an expected list, raising the busy count until it arrives or is dropped
    Ticket held_ = 0;     // the moved list the saves wait for
};
