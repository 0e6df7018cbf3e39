/*
 * Sets up the sheet window once and keeps its geometry in the settings. The order matters: flags
 * and frame are settled before the first show, and the fade exists at opacity 0 before the window
 * appears, so the content comes into view only through the fade.
 */
#include "App/AppDelegate.h"

#include "App/SheetFade.h"
#include "App/SheetFrame.h"
#include "App/SheetWindow.h"
#include "Model/ListStore.h"
#include "Views/ClickJournal.h"
#include "Views/DropTarget.h"
#include "Views/RootView.h"
#include "Views/Shared/SheetContext.h"

#include <QGraphicsView>
#include <QPointer>
#include <QUndoStack>
#include <QWidget>

void AppDelegate::makeWindow(SheetHost host)
{
    // On this early return the delegate does not take ownership of the window.
    if (m_window || !host.window)
        return;
    QWidget *window = host.window;
    m_ownedWindow.reset(window);
    m_window = window;

    // Set before the first show: frameless and see-through, the paper draws itself.
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                           (host.pinned ? Qt::WindowStaysOnTopHint : Qt::Widget));
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setMouseTracking(true);
    window->setWindowTitle(QStringLiteral("Hollyquill"));

    if (host.view && host.context) {
        m_dropTarget = new DropTarget(*host.view, *host.context, window);
        new ClickJournal(*host.view->viewport(), host.context->journal, window);
    }
    m_windowRef.setWindow(window);

    if (host.undoStack) {
        host.undoStack->setUndoLimit(ListStore::undoLevels); // only an empty stack takes a limit
        m_store.setUndoStack(host.undoStack);
    }

    restoreFrame();
    // Installed after the frame is placed; from here on, moves and resizes are saved and a close
    // becomes putAway().
    window->installEventFilter(this);

    m_fade = std::make_unique<SheetFade>(m_clock, std::move(host.opacity), 0);
    bringToFront();
    // May run long after this method returns, hence the guarded pointer. A fade already running is
    // left to finish.
    const auto fadeIn = [self = QPointer<AppDelegate>(this)] {
        // Unless the sheet was put away meanwhile.
        if (self && self->m_fade && self->m_window && self->m_window->isVisible() && !self->m_fade->isRunning())
            self->m_fade->fadeTo(1, launchFade);
    };
    if (host.whenReady)
        host.whenReady(fadeIn);
    else
        fadeIn();
    updateShowHideTitles();
}

void AppDelegate::restoreFrame()
{
    const QRect computed = SheetFrame::computed(SheetFrame::availableArea());
    const QRect frame = SheetFrame::chosen(computed, SheetFrame::saved(m_settings), SheetFrame::availableAreas());
    m_window->setGeometry(frame);
    m_framed = true;
    // Saved by hand, because the event filter that saves later moves is not installed yet.
    saveFrame();
}

void AppDelegate::saveFrame()
{
    if (m_framed && m_window)
        SheetFrame::save(m_settings, m_window->geometry());
}
