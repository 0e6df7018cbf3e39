#pragma once

#include "Model/KeptAside.h"
#include "Model/StorageFiles.h"
#include "Platform/FileSystem.h"

#include <QByteArray>
#include <QStringList>
#include <QUuid>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class Clock;
class QObject;
class SerialQueue;
class StorageFolders;

// The one owner of the list files in the working folder's "listes".
//
// Writes: the GUI thread asks for a list to be written or removed; one writer thread does the asks in
// order, and for each list only the latest save or removal counts. Before the writer replaces a list
// file it checks that the file still holds the version this copy last took in or wrote (its base). When
// another copy of the application wrote it meanwhile, the writer does not overwrite that version: it
// merges it into the list asked for (three ways, from the base) and writes the merge. The swap that puts
// a file in place hands back what it displaced, so a version landing between the check and the swap is
// merged the same way; only where the file system cannot swap is a write landing in that time
// (microseconds) replaced unseen. Every ask's outcome comes back on the GUI thread.
// A version from elsewhere (a conflict copy's union) is an ask of its own kind, bringIn(): merged three
// ways into the file as it is then, never replaced by a later save (which waits behind it), and never
// moving the base: the sheet hears of it as of any change made elsewhere. A failed write moves nothing.
// The base is compared by content: a file written by another version of the application, holding the
// same list in other bytes, is neither written again nor taken for another copy's change.
//
// Reads: every read of a list, from any thread, goes through read(), which lays what is still to write
// or remove over what the disk holds, so that no reader gets a list older than what was asked.
class ListFiles final {
public:
    using FileTime = FileSystem::FileTime;

    // A list file that does not read as a list, set aside (KeptAside).
    struct Unreadable {
        QUuid id;
        std::optional<QString> copy; // none when it could not be made
        bool tooLarge = false;       // over the limits of a list
        bool takeable = false;       // the copy reads as lists a file may hold: it can be taken back
        bool operator==(const Unreadable &) const = default;
    };
    using Told = std::function<void(const Unreadable &)>;

    // What became of an ask.
    struct Outcome {
        enum class Kind { written, unchanged, merged, removed, failed };
        QUuid id;
        Kind kind = Kind::written;
        int code = 0;  // errno of a failure; 0 when there is none to give
        QString error; // the failure's description
        bool broughtIn = false; // a version from elsewhere (bringIn), not a list this copy asked to save
        // More than a file may hold: written with what fits, the rest into these suites of the list.
        std::vector<QUuid> splitOff;
        // Another copy's version found unreadable in the file, newly set aside before it was written over.
        std::optional<Unreadable> setAside;
        bool trimmed = false; // a text over the limits was cut to them
    };
    using Then = std::function<void(const Outcome &)>;

    // A version of a list from elsewhere: the change from `from` (the list file as it was read when `to`
    // was made) to `to`, applied three ways to the file as it is when written, `to` winning where both
    // changed; where no file was read, nothing either holds is dropped.
    struct Incoming {
        WishList to;
        std::optional<WishList> from;
    };

    // What tells one version of a file from another without reading it: its date, its identity on the
    // file system (each atomic write makes a new file) and its size. The date alone misses a file
    // replaced within one tick of the file system's clock (1 to 4 ms).
    struct Stamp {
        FileTime modified = FileSystem::distantPast;
        quint64 inode = 0;
        std::optional<qint64> size;
        bool operator==(const Stamp &) const = default;
        static Stamp of(const FileSystem::Entry &entry)
        {
            return Stamp{entry.modified.value_or(FileSystem::distantPast), entry.inode, entry.size};
        }
    };

    enum class Contents { names, bytes, lists };
    struct Query {
        std::optional<QUuid> only; // that list alone; otherwise the whole folder
        Contents contents = Contents::names;
        bool others = false; // also the other ".json" entries, conflict copies among them
    };
    // A list file, or a list still to write.
    struct Found {
        QUuid id;
        FileSystem::Kind kind = FileSystem::Kind::regular;
        Stamp stamp;
        bool asked = false; // the writer had it to do during the read: its file may show either side
        std::optional<QByteArray> bytes; // with bytes or lists, for a readable regular file
        std::optional<WishList> list;    // with lists, when the bytes decode
        bool tooLarge = false; // a regular file refused unread for its size: damaged, not missing
    };
    // Another ".json" entry of "listes".
    struct Other {
        QString name;
        FileSystem::Kind kind = FileSystem::Kind::other;
        std::optional<QUuid> copyOf;     // a conflict copy: the list its name begins with
        std::optional<QByteArray> bytes; // with bytes or lists, for a readable regular file
    };
    struct Listing {
        bool listed = false;      // "listes" could be listed (always, for one list)
        std::vector<Found> lists; // in listing order, then lists still to write; lists still to remove left out
        std::vector<Other> others;
        QStringList unnamable; // names the listing could not give
    };

    // writer: the thread the asks are done on, outlives this.
    ListFiles(StorageFolders &folders, StorageFiles::Note note, std::shared_ptr<const Clock> clock,
              SerialQueue &writer);
    // Does what was asked.
    ~ListFiles();
    ListFiles(const ListFiles &) = delete;
    ListFiles &operator=(const ListFiles &) = delete;

    // ---- Asks, from the GUI thread -------------------------------------------------------------------
    // Writes the list, and with mirror its bytes into the legacy "liste.json" too. Nothing is asked when
    // its bytes are its base's and nothing else is asked for it, unless then is given (the mirror alone is
    // written); then runs on the writer with the outcome of the write that carries this ask (a later ask
    // for the same list carries it on).
    void save(const WishList &list, bool mirror = false, Then then = {});
    void remove(const QUuid &id);
    // Takes a version from elsewhere into the list file; what is asked for the list afterwards waits
    // behind it. then runs on the writer with its outcome.
    void bringIn(const QUuid &id, Incoming incoming, bool mirror = false, Then then = {});
    // Whether something is still to do for the list (a write or removal asked and not yet done); any thread.
    bool asking(const QUuid &id) const;
    // Runs task on the writer once everything asked before is done.
    void afterWrites(std::function<void()> task);
    // Waits until everything asked so far is done: the calling thread waits on the disk.
    void flush();
    // Runs onGui on the GUI thread from its event loop; any thread.
    void handBack(std::function<void()> onGui);
    // Receives every ask's outcome on the GUI thread.
    void setOnOutcome(std::function<void(const Outcome &)> receive) { onOutcome_ = std::move(receive); }

    // ---- The one read; any thread ----------------------------------------------------------------------
    Listing read(const Query &query) const;
    // The list of that id as read() gives it; none when missing or undecodable. Nothing is recorded.
    std::optional<WishList> peek(const QUuid &id) const;
    // Whether the list is there (or asked), readable or not; how many lists there are.
    bool exists(const QUuid &id) const;
    int count() const;
    // The list this copy takes in, to show and edit it: its bytes become the base the next write of it
    // is checked against (a list still to write is given as asked). An undecodable file (too large
    // among them) leaves no base, so that the next save writes it whole, and is set aside by the writer
    // (as much of it as a list file may hold); with told, a file its copy holds whole (not one too large
    // to read) then goes from "listes" unless it changed since it was read, and told hears of it on the
    // GUI thread.
    // What becomes of a damaged file once its copy is safe: it goes, or it stays to be written over by
    // the sheet's list (the open list, put back at once: never absent from the folder meanwhile).
    enum class Damaged { goes, writtenOver };
    std::optional<WishList> load(const QUuid &id, Told told = {}, Damaged damaged = Damaged::goes);
    // The version of the list this copy last took in or wrote; none when there is none (never read, not
    // yet written, unreadable, or the working folder moved since).
    std::optional<WishList> base(const QUuid &id) const;

    // ---- On the writer ---------------------------------------------------------------------------------
    // Writes a version from elsewhere into the working folder's file at once, as bringIn() does, dated
    // when given (a list carried over keeps the date of its last change) where nothing needs merging.
    // The caller runs on the writer (a task given to afterWrites).
    Outcome writeIncoming(const QUuid &id, const Incoming &incoming,
                          std::optional<FileTime> dated = std::nullopt);
    // Writes a kept version (KeptAside) back into the list file it is a version of as a version from
    // elsewhere: three ways from the version it was edited from when that is known (a side that changed a
    // piece or a text wins, the file's when both did), else with every piece of either, the kept
    // version's texts and pieces winning; split as the limits need. Its file goes once written; a failed
    // write leaves it where it is. The caller runs on the writer.
    struct BroughtBack {
        Outcome outcome;
        WishList list;         // what was to be written
        QStringList forgotten; // the kept files gone once it was written
    };
    BroughtBack bringBack(const KeptAside::Version &kept);
    // Writes again each list whose suites were being written when the process ended, leaving out what
    // they hold (at launch, before anything else is asked).
    void finishSplits();

    // A conflict copy of the list that does not read as a list (bytes: what was read of it; none when it is
    // too large to read), set aside as a damaged list file is, then removed once kept; the caller's thread.
    Unreadable setAsideCopy(const QUuid &id, const QString &path, const std::optional<QByteArray> &bytes) const;

    // ---- Records ---------------------------------------------------------------------------------------
    // The stamps last seen, replaced by those of a look at the folder; a list the writer had to do during
    // the look keeps the stamp it recorded. Gives the stamps before and after.
    std::pair<std::map<QUuid, Stamp>, std::map<QUuid, Stamp>> takeStamps(const Listing &listing);
    // The working folder moved: every base is forgotten and the stamps are those of the new folder.
    void restart(const Listing &listing);
    std::optional<FileTime> knownDate(const QUuid &id) const;
    // Whether the last write or removal done for the list failed.
    bool lastFailed(const QUuid &id) const;
    // Whether the list's file holds the list as it is, with nothing asked for it still to do; any thread.
    bool holds(const WishList &list) const;
    // The bytes the list's next write is checked against; none when there are none.
    std::optional<QByteArray> baseOf(const QUuid &id) const;
    std::map<QUuid, FileTime> knownDates() const;

private:
    // What the writer has still to do for a list: write it (with its bytes), take in a version from
    // elsewhere (incoming), or, without a list, remove it.
    struct Ask {
        std::optional<WishList> list;
        QByteArray bytes;
        bool mirror = false;
        quint64 ticket = 0;
        std::vector<Then> then;
        std::optional<Incoming> incoming;
        std::optional<FileTime> dated; // incoming only: the date a copy carried over keeps
        // What reads see until it is written: the list, or with what is asked before it merged in.
        std::optional<WishList> shown;
        QByteArray shownBytes;
    };
    // What this copy last took in or wrote of a list.
    struct Base {
        QByteArray bytes;
        WishList list;
    };
    // A write under way: the list asked for, merged with what other copies wrote.
    struct Merge {
        QUuid id;
        std::optional<WishList> base;
        WishList mine;
        QByteArray bytes;
        bool any = false; // another copy's version was merged in
        std::vector<QUuid> splitOff; // suites written with what this one could not hold
        std::optional<Unreadable> setAside;
        bool trimmed = false;  // a text was cut to the limits
        bool reshaped = false; // held to the limits: not the list asked for
        bool marked = false;   // its split's marker is down until it is written
        static Merge of(const QUuid &id, std::optional<WishList> base, WishList mine, QByteArray bytes);
    };

    // ListFiles_Asks.cpp: the asks and the hand-back.
    void ask(const QUuid &id, Ask ask);
    void doAsk(const QUuid &id, quint64 ticket);
    // What reads see of an ask queued behind a version from elsewhere.
    void showBehind(Ask &asking, const Ask &before) const;
    // ListFiles_Writer.cpp: the writer's side.
    Outcome writeList(const QUuid &id, const Ask &ask);
    Outcome writeBroughtIn(const QUuid &id, const Ask &ask);
    Outcome write(Merge merge, std::optional<QByteArray> expected, const Ask &ask);
    // The list file as the writer finds it before a write.
    struct Look {
        std::optional<QByteArray> bytes; // a readable regular file's
        FileSystem::Entry entry;
        bool tooLarge = false; // too large to be a list: set aside (told in merge), to be written over
    };
    Look lookAt(const QString &path, Merge &merge) const;
    bool takeIn(Merge &merge, const QByteArray &theirs) const;
    // ListFiles_Limits.cpp: the list to write held to the limits, what it cannot hold written first into
    // its suites; the errno of one that cannot be written, else 0.
    int fitToLimits(Merge &merge);
    // What the list's suites hold now, by number from 1.
    std::vector<std::optional<WishList>> suitesOf(const QUuid &id) const;
    static std::optional<WishList> suiteBefore(const std::vector<std::optional<WishList>> &held, const QUuid &suite);
    QString markerPath(const QUuid &id) const;
    // Records what the file holds now: the entry put in place, else what is there.
    Outcome settle(const Merge &merge, const Ask &ask, const std::optional<FileSystem::Entry> &placed);
    Outcome removeFile(const QUuid &id);
    // The open list's bytes into the legacy "liste.json" (scratch mode).
    void writeMirror(const QByteArray &bytes) const;
    Outcome failure(const QUuid &id, int code, const QString &error) const;

    Listing readOne(const QUuid &id, Contents contents) const;
    Listing readFolder(const Query &query) const;
    // Lays what is asked over a listing; ids asked before the disk was read count as asked.
    void overlay(Listing &listing, const Query &query, const std::set<QUuid> &askedBefore) const;
    std::set<QUuid> askedIds() const;
    // Sets a damaged list aside: its bytes, or the start of a file too large to read (no bytes); made
    // says whether this made the copy (else the same bytes were there already).
    Unreadable setAside(const QUuid &id, const std::optional<QByteArray> &bytes, bool *made = nullptr) const;
    // The same for the version a write finds; told with the write's outcome when this made the copy.
    void setAside(Merge &merge, const std::optional<QByteArray> &bytes) const;
    // A damaged list file whose copy is kept goes from "listes", unless it changed since it was read.
    void removeSetAside(const QUuid &id, const Stamp &read) const;
    void deliver();
    void note(const QString &message) const { note_(message); }

    StorageFolders &folders_;
    const StorageFiles::Note note_;
    const std::shared_ptr<const Clock> clock_;
    const KeptAside kept_;

    // Guards base_, known_, asked_ and failed_, and nothing else; no file work under it.
    mutable std::mutex lock_;
    std::set<QUuid> failed_; // lists whose last write failed
    std::map<QUuid, Base> base_;
    std::map<QUuid, Stamp> known_;
    std::map<QUuid, std::deque<Ask>> asked_; // in the order the writer does them
    quint64 tickets_ = 0;

    std::mutex handBackLock_;
    std::vector<std::function<void()>> handedBack_;
    std::function<void(const Outcome &)> onOutcome_; // GUI thread
    std::unique_ptr<QObject> receiver_;               // on the GUI thread

    SerialQueue &writer_;
};
