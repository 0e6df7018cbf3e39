#pragma once

#include "Model/AnimationSpec.h"
#include "Model/CloudSync.h"
#include "Model/ListArrivals.h"
#include "Model/ListFiles.h"
#include "Model/PictureReading.h"
#include "Model/Placement.h"
#include "Model/RandomSource.h"
#include "Model/SheetState.h"
#include "Model/WishList.h"
#include "Support/Scheduler.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ImageCache;
class Storage;

// The single store of the open list, on the GUI thread. Every edit is one commit that publishes the
// whole new list (only when it differs) and records the previous one as an undo step; the open list
// is saved 450 ms after its last change. Each published value has its own change signal, emitted
// synchronously on every assignment; the list's and the toast's carry the animation the views should
// use, the drop target's, the busy count's and the library version's carry none.
// What the sheet shows for the moment (selection, entrances, crumpling) is in sheet(); pictures come
// in through PictureImport, which commits its gifts here. Every list that comes to the sheet (opened,
// changed elsewhere, from the folder just moved to, its pictures given back) comes by one road,
// ListArrivals, which the store owns.
// One class, one file per concern: ListStore.cpp (creation, undo, publishing, commits, saving),
// ListStore_Editing.cpp (editing and placing new pieces, toasts, the busy count),
// ListStore_Library.cpp (switching, creating and deleting lists, the cloud switch, restoring backups),
// ListStore_Sync.cpp (what changed on disk, each write's outcome, the rescue of an unsaved list at quit)
// and ListStore_Kept.cpp (what was put in safety or set aside, and the notices that tell of it).
class ListStore final : public QObject {
    Q_OBJECT
public:
    // A short message for the status bubble; a new one has a new id, even with the same text.
    struct Toast {
        QUuid id;
        QString text; // already localised
        bool operator==(const Toast &) const = default;
    };

    // The sheet's latest list, for a thread that must read it while the GUI thread cannot hand it over
    // (what is put in safety when a stop signal finds the GUI thread stuck).
    class Latest {
    public:
        WishList list() const
        {
            std::lock_guard guard(m_lock);
            return m_list ? *m_list : WishList{};
        }
        void set(std::shared_ptr<const WishList> list)
        {
            std::lock_guard guard(m_lock);
            m_list = std::move(list);
        }

    private:
        mutable std::mutex m_lock;
        std::shared_ptr<const WishList> m_list;
    };

    enum class Sound { rustle, crumple, boop };
    enum class ListText { title, greeting, message, signature };
    // Where an updated gift goes in the drawing order: its own place, or on top of the others.
    enum class Stacking { inPlace, toFront };

    // What the store works with. storage, images, scheduler, random and readPictures are required (the
    // application's come from its services); play and journal default to the sound board and the journal.
    struct Parts {
        Storage *storage = nullptr;                   // not owned
        std::shared_ptr<Scheduler> scheduler;         // timers of the store's thread
        std::shared_ptr<RandomSource> random;         // where new pieces' looks are drawn from
        std::function<void(Sound)> play;              // SoundBoard
        std::function<void(const QString &)> journal; // Journal::note
        ImageCache *images = nullptr;                 // not owned
        // Runs the readers of a list being opened elsewhere (PictureReading::onWorkers).
        PictureReading::Read readPictures;
    };

    static constexpr int undoLevels = 100;
    static constexpr Scheduler::Duration autosaveDelay{450};
    static constexpr Scheduler::Duration crumpleDelay{380};
    static constexpr Scheduler::Duration toastLifetime{3400};
    // How long a list removed elsewhere stays open before it is replaced.
    static constexpr Scheduler::Duration removalCheckDelay{2000};
    // While saves keep failing, the bubble that says so comes back at most this often.
    static constexpr Scheduler::Duration saveTroubleRepeat{60000};

    // Opens the list storage gives (Storage::loadCurrent()); saves nothing by itself.
    explicit ListStore(Parts parts, QObject *parent = nullptr);
    ~ListStore() override;
    ListStore(const ListStore &) = delete;
    ListStore &operator=(const ListStore &) = delete;

    // ---- Published values ------------------------------------------------------------------------
    const WishList &list() const { return m_list; }
    bool isDropTargeted() const { return m_isDropTargeted; }
    qint64 busyCount() const { return m_busyCount; }
    const std::optional<Toast> &toast() const { return m_toast; }
    // What the person must hear of their lists (put in safety, set aside, lost): it stays until read.
    const std::optional<Toast> &notice() const { return m_notice; }
    std::shared_ptr<const Latest> latest() const { return m_latest; }
    qint64 libraryVersion() const { return m_libraryVersion; }
    // The version of the open list the sheet last took in or saw written: the base of the three-way
    // merge with a version from elsewhere. A failed write does not move it. None before there is one.
    std::optional<WishList> base() const;
    // The selection, entrances and crumpling pieces the views share; cleared when another list opens.
    SheetState &sheet() { return m_sheet; }
    const SheetState &sheet() const { return m_sheet; }

    // The window's undo stack, held weakly; steps are registered only once it is here. An empty
    // stack is limited to undoLevels steps.
    void setUndoStack(QUndoStack *stack);
    QUndoStack *undoStack() const { return m_undoStack; }

    // ---- Commits ---------------------------------------------------------------------------------
    // Runs mutation on a copy of the open list; when the copy differs, publishes it with animation
    // and records one undo step under actionName (already localised).
    void commit(const QString &actionName, const AnimationSpec &animation,
                const std::function<void(WishList &)> &mutation);
    // Has the list saved at once; once written, when it is the open list, it is the base.
    void persist(const WishList &list);

    // ---- Direct assignments from the views (no undo step, no animation) ---------------------------
    void setDropTargeted(bool targeted);
    // The settings popover's text fields, keystroke by keystroke.
    void setText(ListText which, const QString &text);

    // ---- Editing; action names are French keys, localised here ---------------------------------------
    void deleteSelection();
    void nudgeSelection(Point by);
    // A gesture's end publishes along the animation its view resets its live values with.
    void update(const WishItem &item, const QString &actionName, Stacking stacking,
                const AnimationSpec &animation = AnimationSpec::none());
    void updateSticker(const Sticker &sticker, const QString &actionName,
                       const AnimationSpec &animation = AnimationSpec::none());
    void bringToFront(const QUuid &id);
    void cycleTape(const QUuid &id);
    void crumpleThenRemove(const QSet<QUuid> &ids, const QString &actionName);
    void setPaper(PaperStyle style);
    void showToast(const QString &text);
    // Shows a notice, after the one still shown if there is one; dismissNotice() once it is read.
    void showNotice(const QString &text);
    void dismissNotice();
    // What the person must hear of the launch (a list that could not be read, lists put in safety at the
    // last quit and back, what could not be kept), in one notice once the writer has set aside what it
    // had to; the shell calls it once the sheet shows.
    void showLaunchNews();
    // At quit, once every write is done: every list whose last save failed (the open one, and those the
    // sheet left) is put in safety (Storage::rescue), for the next launch to say where.
    void rescueIfUnsaved();
    // Saves that failed since the store was made.
    int failedSaves() const { return m_failedSaves; }
    // Work the person waits for (an import, an export): the busy card shows while the count is above 0.
    void changeBusyCount(int by);

    // ---- Placing new pieces ----------------------------------------------------------------------
    void addSticker(StickerKind kind);
    // A new gift of that picture aspect (width / height) on the open list: near dropPoint, else on
    // the freest spot (Placement::placeGift with the store's random source).
    Placement::NewGift placeGift(double aspect, const std::optional<Point> &dropPoint);

    // ---- Switching and managing lists ------------------------------------------------------------
    // A new saved list becomes the open one; the previous one is saved first.
    void createList();
    // The saved list of that id becomes the open one, whole, once its pictures are read (the busy
    // count raised meanwhile); nothing happens when it cannot be loaded. A later call wins.
    void openList(const QUuid &id);
    // The open list as launched takes the same road: its pictures read, whatever shows it made ready,
    // then shown runs. Not run when another list comes first.
    void arriveAtLaunch(std::function<void()> shown);
    // Work that whatever shows the lists does before another list of the library is shown, such as
    // painting its pieces; it calls done on the store's thread when ready. None: shown at once.
    using PrepareSwitch = ListArrivals::Prepare;
    void setPrepareSwitch(PrepareSwitch prepare) { m_arrivals.setPrepare(std::move(prepare)); }
    // Deletes a saved list; the open one is replaced by the newest remaining list, or a new one.
    void deleteList(const QUuid &id);
    // Moves the lists into the cloud folder or back (on the storage's writer, the busy count raised) and
    // opens the current list from there; edits made meanwhile are kept and saved once it is shown.
    void setICloudSync(bool on);
    // Adds the lists of a backup day folder to the library.
    void restoreBackup(const QString &folder);
    // Takes a list kept aside (Storage::keptAside()) back: it goes back into its list, every piece of
    // either kept (the kept version's winning where both hold one), as many lists as the limits need,
    // and opens; nothing is written before it shows, and its file goes with the write that carries it.
    // The kept file is read on the storage's writer, the busy count raised meanwhile.
    void takeBack(const QString &file);

    // ---- Reloading from disk ---------------------------------------------------------------------
    // Takes in what changed in the working folder: a changed open list is merged three ways with
    // the local edits (written back from the sheet when its file can no longer be read), a removed
    // one is replaced after removalCheckDelay unless its file comes back.
    void syncFromDisk();

signals:
    void listChanged(const WishList &list, const AnimationSpec &animation);
    void isDropTargetedChanged(bool targeted);
    void busyCountChanged(qint64 count);
    void toastChanged(const std::optional<ListStore::Toast> &toast, const AnimationSpec &animation);
    void noticeChanged(const std::optional<ListStore::Toast> &notice);
    void libraryVersionChanged(qint64 version);
    // Pictures arrived or left: the views draw again without any value having changed.
    void imagesChanged();

private:
    class UndoStep;

    void publishList(WishList list, const AnimationSpec &animation);
    void announceList(const AnimationSpec &animation);
    void scheduleAutosave();
    void registerUndo(const QString &actionName, WishList snapshot);
    void restore(WishList snapshot);
    void finishCrumple(const QSet<QUuid> &ids, const QString &actionName);
    void play(Sound sound) const;
    void note(const QString &message) const;

    void switchTo(WishList list, bool savingCurrent);
    void clearUndo();
    void raiseLibraryVersion();
    ImageCache &images() const;
    // The newest saved list that loads, else a new one (not saved).
    WishList replacementList();
    // ListStore_Saves.cpp.
    void persistLeaving(const WishList &list);
    WishList withUnsaved(WishList loaded, const std::optional<WishList> &base);
    void written(const ListFiles::Outcome &outcome);
    void failedWrite(const ListFiles::Outcome &outcome);
    void wroteList(const QUuid &id, bool removed);
    void retryUnsaved();
    void takeInFromDisk(const QUuid &id);
    // The changed open list arrived: the version on disk is taken in and merged with the sheet's.
    void takeInChanged(const QUuid &id);
    void applyMerged(WishList merged, const WishList &disk);
    // The open list's pictures among those that failed to load (now forgotten) are read again, then the
    // views draw again.
    void redrawWithPictures(const QSet<QString> &failed);
    void folderSwitched(ListArrivals::Ticket ticket, const WishList &before, bool on, CloudSync::Switched switched);
    void tellSwitchRefused(bool on, CloudSync::Switched::Why why);
    void showCloudList(const WishList &before, bool on);
    void confirmRemoval(const QUuid &id);
    void finishRemoval(const QUuid &id);
    void openLoaded(const QUuid &id);
    // ListStore_Kept.cpp.
    // A kept version the sheet's list holds: its file goes with the first write of that list that
    // carries it, once what was split off it is written too.
    struct Returned {
        QString file;
        std::shared_ptr<std::atomic<bool>> splitOffWritten;
        std::shared_ptr<std::atomic<bool>> forgotten;
    };
    void returnRescued();
    // A list taken back, split as the limits need: what the first part (the list's own id) cannot hold
    // is saved as lists of its own; the first part is for the sheet, with its kept file.
    std::pair<WishList, Returned> keepBack(const WishList &back, const QString &file);
    void keptRead(ListArrivals::Ticket ticket, const QString &file, const std::optional<KeptAside::Version> &kept,
                  const std::optional<WishList> &itsList);
    void takeBackArrived(const KeptAside::Version &kept);
    // What a write of the sheet's list does with the kept files it holds, once it is written.
    ListFiles::Then returnedOnceWritten();
    void forgetReturned();
    void tellLaunchNews();
    void tellUnreadable(const ListFiles::Unreadable &unreadable);

    Storage *m_storage;
    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<RandomSource> m_random;
    std::function<void(Sound)> m_play;
    std::function<void(const QString &)> m_journal;
    ImageCache *m_images;
    ListArrivals m_arrivals;

    WishList m_list;
    SheetState m_sheet;
    bool m_isDropTargeted = false;
    qint64 m_busyCount = 0;
    std::optional<Toast> m_toast;
    std::optional<Toast> m_notice;
    bool m_rescuedBack = false; // a rescue came back at creation, for the launch's notice
    std::vector<Returned> m_returned; // the kept files the sheet's list holds, until a write carries them
    std::shared_ptr<Latest> m_latest = std::make_shared<Latest>();
    qint64 m_libraryVersion = 0;
    QPointer<QUndoStack> m_undoStack;

    Scheduler::Ticket m_autosave = 0;
    Scheduler::Ticket m_toastHiding = 0;
    int m_failedSaves = 0;
    // The lists the sheet left, each as it was left, until the write of it is done and worked.
    struct Left {
        WishList list;
        std::shared_ptr<std::atomic<int>> pending = std::make_shared<std::atomic<int>>(0); // writes to do
    };
    QHash<QUuid, Left> m_left;
    QSet<QUuid> m_unsaved; // the lists whose last write failed
    QSet<QUuid> m_moved; // pieces a split took off the open list, until the sheet takes its file in
    Scheduler::Ticket m_troubleQuiet = 0; // while it runs, a failure is not told again
};
