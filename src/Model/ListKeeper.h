#pragma once

#include "Model/CloudSync.h"
#include "Model/KeptAside.h"
#include "Model/LaunchRead.h"
#include "Model/ListArrivals.h"
#include "Model/ListFiles.h"
#include "Model/ListNews.h"
#include "Model/ListStore.h"
#include "Model/PictureReading.h"
#include "Model/UnsavedLists.h"
#include "Model/WishList.h"
#include "Support/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Backups;
class ChangeScan;
class ImageCache;
class OpenListRecord;
class PictureSweep;

// The open list's life with its files, beside the store (ListStore), on the GUI thread: which list is
// open (the one the application opens on, another opened, a new one, the one that replaces a list
// deleted here or elsewhere), what changed on disk taken in, the cloud folder adopted at launch and
// switched, backups restored, the open list saved 450 ms after its last change and what became of each
// save (lists left unsaved, tried again soon), what the last quit put in safety brought back, versions
// kept aside taken back. Every list comes to the sheet by one road, ListArrivals, which it owns: the
// latest ask wins, and the sheet's saves wait while the folder is settled or moved. It works with the
// storage's pieces directly; their work on the disk is done on the storage's writer, and every result
// comes back here on the GUI thread before it touches the keeper or the store.
// One class, one file per concern: ListKeeper.cpp (creation, the road, the launch),
// ListKeeper_Library.cpp (opening, new and deleted lists, the cloud switch, restoring a backup),
// ListKeeper_Saves.cpp (saves and their outcomes, retries, the quit), ListKeeper_Disk.cpp (what changed
// on disk) and ListKeeper_Kept.cpp (what was put in safety or set aside, and how it is told).
class ListKeeper final : public QObject {
    Q_OBJECT
public:
    // What the keeper works with; all but journal are required and outlive it.
    struct Parts {
        ListStore *store = nullptr;
        ListFiles *files = nullptr;
        const KeptAside *kept = nullptr;
        OpenListRecord *record = nullptr;
        ChangeScan *changes = nullptr;
        CloudSync *cloud = nullptr;
        Backups *backups = nullptr;
        PictureSweep *sweep = nullptr;
        bool scratch = false; // the open list is also written into "liste.json"
        ImageCache *images = nullptr;
        std::shared_ptr<Scheduler> scheduler;
        // Runs the readers of a list on its way elsewhere (PictureReading::onWorkers).
        PictureReading::Read readPictures;
        std::function<void(const QString &)> journal; // Journal::note when empty
    };
    // Work that whatever shows the lists does before another list is shown, such as painting its pieces;
    // it calls done on the GUI thread when ready. None: shown at once.
    using Prepare = ListArrivals::Prepare;

    static constexpr Scheduler::Duration autosaveDelay{450};
    // How long a list removed elsewhere stays open before it is replaced.
    static constexpr Scheduler::Duration removalCheckDelay{2000};
    // While saves keep failing, the bubble that says so comes back at most this often.
    static constexpr Scheduler::Duration saveTroubleRepeat{60000};
    // A refused save is tried again this long after the last try, doubling up to retryLongest.
    static constexpr Scheduler::Duration retryFirst{1000};
    static constexpr Scheduler::Duration retryLongest{4000};
    // The launch is over after this, its list to come; the list shows this long after its pictures are
    // asked, the pictures still to come.
    static constexpr Scheduler::Duration launchWait{1500};

    // The store shows what it was made with until launch() brings the open list.
    explicit ListKeeper(Parts parts, QObject *parent = nullptr);
    ~ListKeeper() override;
    ListKeeper(const ListKeeper &) = delete;
    ListKeeper &operator=(const ListKeeper &) = delete;

    // ---- The launch ------------------------------------------------------------------------------
    // The list the application opens on comes by the road, after the window shows: on the writer the
    // cloud folder is adopted when wanted, a split cut short is finished, what the last quit put in
    // safety is brought back into its lists, and the list to open is read (the newest rescue's, the
    // recorded one, the newest, else a new one); then its pictures are read, it is prepared and shown,
    // and what the person must hear of it is told.
    void launch();
    // Runs then once the launch is over: its list shown, another shown first, or launchWait passed (what
    // is known then shows, its pictures to come). At once when it is.
    void whenLaunched(std::function<void()> then);
    bool launched() const { return m_launched; }
    // Whether the sheet shows a list from the files (what shows before the launch's list arrives is not).
    bool listArrived() const { return !m_placeholder; }
    void setPrepare(Prepare prepare) { m_arrivals.setPrepare(std::move(prepare)); }

    // ---- Switching and managing lists ------------------------------------------------------------
    // A new list becomes the open one once it shows; the previous one is saved first.
    void createList();
    // The saved list of that id becomes the open one, whole, once its pictures are read; nothing happens
    // when it cannot be read.
    void openList(const QUuid &id);
    // Deletes a saved list; the open one is replaced by the newest remaining list, or a new one.
    void deleteList(const QUuid &id);
    // Moves the lists into the cloud folder or back (on the writer, the busy count raised) and shows the
    // current list from there; edits made meanwhile are kept and saved once it is shown.
    void setICloudSync(bool on);
    // Adds the lists of a backup day folder to the library.
    void restoreBackup(const QString &folder);
    // Takes a version kept aside back into its list (on the writer: the version merged into the list
    // file, split as the limits need, its file gone once written), then shows that list.
    void takeBack(const QString &file);
    // Throws away a copy set aside (on the writer, with the same copy in the other folder); what the
    // person was told of it goes with it; a toast when it stays. Nothing for a rescue, which comes back by
    // itself.
    void dismissKept(const QString &file);
    // Takes in what changed in the working folder: a changed open list is merged three ways with the
    // sheet's edits (written back from the sheet when its file can no longer be read), a removed one is
    // replaced after removalCheckDelay unless its file comes back.
    void syncFromDisk();

    // ---- Saves -----------------------------------------------------------------------------------
    // Has the list written at once (the sheet's own; nothing while the list the application opens on is
    // still on its way).
    void save(const WishList &list);
    // The version of the open list the sheet last took in or saw written; none before there is one.
    std::optional<WishList> base() const;
    int failedSaves() const { return m_failedSaves; }
    // At quit: the open list written, the GUI thread waiting on the disk until every write is done, then
    // every list whose last write failed put in safety, for the next launch to bring back.
    void saveAtQuit();
    // What a forced end does from another thread once the writer is done: the sheet's latest list, with
    // what adding puts on it (from that thread: the gifts of pictures still under way), put in safety
    // unless its file holds it.
    std::function<void()> lastWords(std::function<void(WishList &)> adding = {}) const;

private:
    // ListKeeper.cpp
    void arrive(ListArrivals::Kind kind, const WishList &ahead, std::function<void()> then,
                ListArrivals::Ticket ticket = 0);
    void note(const QString &message) const;
    void show(WishList list, ListStore::Replacing how);
    void switchTo(WishList list, bool savingCurrent);
    void folderSettled();
    void launchRead(LaunchRead::Found read);
    void launchArrived();
    void launchOver();
    // ListKeeper_Library.cpp
    void openLoaded(const QUuid &id);
    void replaceOpenList(ListArrivals::Ticket ticket, const QString &toast);
    void replacementFound(ListArrivals::Ticket ticket, const QString &toast, const std::optional<WishList> &newest);
    void folderSwitched(ListArrivals::Ticket ticket, const WishList &before, bool on, CloudSync::Switched switched);
    void showCloudList(const WishList &before, bool on);
    // ListKeeper_Saves.cpp
    void scheduleAutosave();
    void persistLeaving(const WishList &list);
    void written(const ListFiles::Outcome &outcome);
    void failedWrite(const ListFiles::Outcome &outcome);
    void wroteList(const QUuid &id, bool removed);
    void retryUnsaved();
    void scheduleRetry();
    // ListKeeper_Disk.cpp
    enum class Taking { changed, takenBack };
    void takeInFromDisk(const QUuid &id, Taking taking = Taking::changed);
    void takeInChanged(const QUuid &id, Taking taking);
    void redrawWithPictures(const QSet<QString> &failed);
    void confirmRemoval(const QUuid &id);
    void finishRemoval(const QUuid &id);
    // ListKeeper_Kept.cpp
    void broughtBack(ListArrivals::Ticket ticket, const std::optional<QUuid> &id,
                     const std::optional<ListFiles::Outcome> &outcome, const QStringList &forgotten);
    void tellWritten(const ListFiles::Outcome &outcome);
    void tellUnreadable(const ListFiles::Unreadable &unreadable, ListNews::Whose whose);
    // A version of that list from elsewhere: of the open list, or of another one.
    ListNews::Whose fromElsewhere(const QUuid &id) const;

    ListStore &m_store;
    ListFiles &m_files;
    const KeptAside &m_kept;
    OpenListRecord &m_record;
    ChangeScan &m_changes;
    CloudSync &m_cloud;
    Backups &m_backups;
    PictureSweep &m_sweep;
    const bool m_scratch;
    ImageCache &m_images;
    std::shared_ptr<Scheduler> m_scheduler;
    std::function<void(const QString &)> m_journal;
    ListArrivals m_arrivals;

    // The launch.
    std::optional<WishList> m_placeholder; // what the store shows until the launch's list arrives
    LaunchRead::Found m_launch;            // what the launch read, until its list arrives
    ListArrivals::Ticket m_launchTicket = 0;
    Scheduler::Ticket m_launchNet = 0;   // the launch over, the list to come
    Scheduler::Ticket m_launchHurry = 0; // the list shown, its pictures to come
    bool m_launched = false;
    std::vector<std::function<void()>> m_whenLaunched;

    // Saves.
    Scheduler::Ticket m_autosave = 0;
    bool m_showing = false; // a list from its file is being shown: no save is due
    std::optional<QUuid> m_gone; // the open list, deleted: never written again while it shows
    int m_failedSaves = 0;
    UnsavedLists m_unsaved{m_files, m_kept}; // until a write of each works
    Scheduler::Ticket m_troubleQuiet = 0; // while it runs, a failure is not told again
    Scheduler::Ticket m_retry = 0;
    Scheduler::Duration m_retryDelay = retryFirst;
};
