#pragma once

#include "Views/Shared/WindowRef.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class DropTarget;
class FrameClock;
class ListStore;
class QGraphicsView;
class QMenu;
class QSettings;
class QUndoStack;
class SheetFade;
class SheetWindow;
class StatusItem;
struct SheetContext;

// The one object of the shell: it owns the sheet window and the status item for the whole run, and
// shows and hides the sheet. One instance, made before
// the event loop and kept until the process ends. GUI thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    // What the delegate works with; all of it outlives the delegate.
    struct Parts {
        ListStore &store;
        FrameClock &clock;     // the fades' frames
        QSettings &settings;   // where the window's frame is kept between runs
    };

    // The sheet window as built around the store, and the parts of its content the shell drives.
    struct SheetHost {
        QWidget *window = nullptr;           // taken over by the delegate
        QGraphicsView *view = nullptr;       // the content's view: drops land on its viewport
        SheetContext *context = nullptr;     // what the drop target works with
        QUndoStack *undoStack = nullptr;     // the window's, handed to the store; may be null
        std::function<void(double)> opacity; // the content's opacity, which the fades move
        bool pinned = false;                 // kept above other windows from its first show
        // Runs its work once the content is ready to be seen (the launched list's pieces shown); none: at once.
        std::function<void(std::function<void()>)> whenReady = {};
    };

    static constexpr double launchFade = 0.35; // seconds
    static constexpr double showFade = 0.3;
    static constexpr double hideFade = 0.25;


    explicit AppDelegate(Parts parts, QObject *parent = nullptr);
    ~AppDelegate() override;

    // ---- Window set-up ---------------------------------------------------------------------------
    // Frames the window at the top right of the screen (or where the last run left it, when that is
    // still on a screen), makes it frameless and see-through, hands its undo stack to the store,
    // takes drops on its content and fades it in. Called once.
    void makeWindow(SheetHost host);
    // The status item with the given menu; the menu is kept even where there is no tray.
    void makeStatusItem(std::unique_ptr<QMenu> menu);

    // ---- Sheet visibility -------------------------------------------------------------------------
    // Brings the sheet to the front, fading it in when hidden; a hide under way is called off.
    void showSheet();
    // Fades the sheet out, then hides it; nothing when it is hidden or already fading out.
    void hideSheet();
    // What the person's "put away" does (the × tool, "Masquer", closing the window): the sheet hides
    // where the tray shows the way back to it; elsewhere it is minimised, so that it stays in the
    // desktop's task bar.
    void putAway();
    // Puts the sheet away when it is shown, shows it otherwise.
    void toggleSheet();
    // Brings the sheet forward without taking the focus (a picture arriving by the clipboard): a
    // hidden or fading-out sheet shows at once at full opacity; a shown one is only raised.
    void revealSheet();


    ListStore &store() const { return m_store; }
    WindowRef &windowRef() { return m_windowRef; }
    QWidget *window() const { return m_window.data(); }
    StatusItem *statusItem() const { return m_statusItem.get(); }
    const SheetFade *fade() const { return m_fade.get(); }
    bool isHiding() const { return m_hiding; }
    // Shown for the show/hide item: true while the sheet is shown (even while it fades out), false
    // once it is hidden or minimised.
    bool sheetShown() const;
    // Whether the desktop's tray shows the status item, the way back to a hidden sheet.
    bool trayShown() const;

signals:
    // sheetShown() after each show, hide or reveal (also when unchanged).
    void sheetShownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreFrame();
    void saveFrame();
    void bringToFront();
    void leaveTaskBar(); // a minimised sheet comes back
    void finishHide();
    void updateShowHideTitles();

    ListStore &m_store;
    FrameClock &m_clock;
    QSettings &m_settings;
    WindowRef m_windowRef;
    std::unique_ptr<QWidget> m_ownedWindow;
    QPointer<QWidget> m_window;
    QPointer<DropTarget> m_dropTarget;
    std::unique_ptr<SheetFade> m_fade;
    std::unique_ptr<StatusItem> m_statusItem;
    bool m_hiding = false;
    bool m_framed = false; // the frame is saved only once the set-up placed the window
};
