#pragma once

#include "Model/AnimationSpec.h"
#include "Model/Placement.h"
#include "Model/RandomSource.h"
#include "Model/SheetState.h"
#include "Model/WishList.h"
#include "Support/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QUuid>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The single store of the open list, on the GUI thread: the document, its undo, its editing and the
// placing of new pieces, and what the person is told. Every edit is one commit that publishes the whole
// new list (only when it differs) and records the previous one as an undo step. Each published value
// has its own change signal, emitted synchronously on every assignment; the list's and the toast's carry
// the animation the views should use, the drop target's, the busy count's and the library version's
// carry none. What the sheet shows for the moment (selection, entrances, crumpling) is in sheet().
// The store knows no file: the open list's life with its files (which list is open, saves, changes made
// elsewhere) is ListKeeper's, which follows listChanged and hands the store the lists that arrive
// (replace()). Pictures come in through PictureImport, which commits its gifts here.
// One class, one file per concern: ListStore.cpp (creation, undo, publishing, commits, lists that
// arrive), ListStore_Editing.cpp (editing and placing new pieces) and ListStore_Told.cpp (toasts,
// notices, the busy count and the library version).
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
    // How a list that arrives takes the place of the one shown: another list (the sheet cleared, with
    // a rustle); the open list with what changed elsewhere merged in (the selection kept where it still
    // is); or without a sound or a movement (the list the application opens on, the cloud folder's).
    enum class Replacing { another, merged, quietly };

    // What the store works with. scheduler and random are required (the application's come from its
    // services); play and journal default to the sound board and the journal.
    struct Parts {
        std::shared_ptr<Scheduler> scheduler;         // timers of the store's thread
        std::shared_ptr<RandomSource> random;         // where new pieces' looks are drawn from
        std::function<void(Sound)> play;              // SoundBoard
        std::function<void(const QString &)> journal; // Journal::note
        // What the sheet shows until the open list arrives (ListKeeper::launch()); none: a new list.
        std::optional<WishList> list;
    };

    static constexpr int undoLevels = 100;
    static constexpr Scheduler::Duration crumpleDelay{380};
    static constexpr Scheduler::Duration toastLifetime{3400};

    explicit ListStore(Parts parts, QObject *parent = nullptr);
    ~ListStore() override;
    ListStore(const ListStore &) = delete;
    ListStore &operator=(const ListStore &) = delete;

    // ---- Published values ------------------------------------------------------------------------
    const WishList &list() const { return m_list; }
    bool isDropTargeted() const { return m_isDropTargeted; }
    qint64 busyCount() const { return m_busyCount; }
    const std::optional<Toast> &toast() const { return m_toast; }
    // What the person must hear of their lists (put in safety, set aside, lost): it stays until read,
    // one notice at a time, in the order told.
    const std::optional<Toast> &notice() const { return m_notice; }
    std::shared_ptr<const Latest> latest() const { return m_latest; }
    qint64 libraryVersion() const { return m_libraryVersion; }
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
    // A list that arrives (ListKeeper) takes the place of the one shown, without an undo step; the undo
    // history is cleared.
    void replace(WishList list, Replacing how);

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

    // ---- What the person is told ---------------------------------------------------------------------
    void showToast(const QString &text);
    // Tells a notice, of its own: it shows once those told before it are read. about: the file kept
    // aside it offers, when it offers one; the same words about the same file wait only once.
    void showNotice(const QString &text, const QString &about = {});
    // The shown notice is read: it goes, and the next one shows.
    void dismissNotice();
    // The notices about any of those files go (what they offered was taken back or thrown away).
    void withdrawNotices(const QStringList &files);
    // Work the person waits for (an import, an export, a list on its way): the busy card shows while the
    // count is above 0.
    void changeBusyCount(int by);
    // The lists on disk changed: what shows them reads them again.
    void raiseLibraryVersion();
    // Pictures arrived or left: the views draw again without any value having changed.
    void redrawPictures() { emit imagesChanged(); }

    // ---- Placing new pieces ----------------------------------------------------------------------
    void addSticker(StickerKind kind);
    // A new gift of that picture aspect (width / height) on the open list: near dropPoint, else on
    // the freest spot (Placement::placeGift with the store's random source).
    Placement::NewGift placeGift(double aspect, const std::optional<Point> &dropPoint);

signals:
    void listChanged(const WishList &list, const AnimationSpec &animation);
    void isDropTargetedChanged(bool targeted);
    void busyCountChanged(qint64 count);
    void toastChanged(const std::optional<ListStore::Toast> &toast, const AnimationSpec &animation);
    void noticeChanged(const std::optional<ListStore::Toast> &notice);
    void libraryVersionChanged(qint64 version);
    void imagesChanged();

private:
    class UndoStep;
    // A notice told, and the kept file it offers (empty: none).
    struct Notice {
        Toast toast;
        QString about;
    };

    void publishList(WishList list, const AnimationSpec &animation);
    void registerUndo(const QString &actionName, WishList snapshot);
    void restore(WishList snapshot);
    void finishCrumple(const QSet<QUuid> &ids, const QString &actionName);
    void play(Sound sound) const;
    void note(const QString &message) const;
    void clearUndo();
    // Publishes the first notice told and not read, when it is another than the one shown.
    void showFirstNotice();

    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<RandomSource> m_random;
    std::function<void(Sound)> m_play;
    std::function<void(const QString &)> m_journal;

    WishList m_list;
    SheetState m_sheet;
    bool m_isDropTargeted = false;
    qint64 m_busyCount = 0;
    std::optional<Toast> m_toast;
    std::deque<Notice> m_notices; // the first one shows
    std::optional<Toast> m_notice;
    std::shared_ptr<Latest> m_latest = std::make_shared<Latest>();
    qint64 m_libraryVersion = 0;
    QPointer<QUndoStack> m_undoStack;
    Scheduler::Ticket m_toastHiding = 0;
};
