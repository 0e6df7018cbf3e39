/*
 * Shows, hides, minimises and raises the sheet, and announces the result through
 * sheetShownChanged. The state lies in the window's own visibility, the fade's opacity and
 * m_hiding, which is true from the start of a fade-out until finishHide() or a new show.
 */
#include "App/AppDelegate.h"

#include "App/SheetFade.h"
#include "App/StatusItem.h"

#include <QWidget>

void AppDelegate::showSheet()
{
    if (!m_window)
        return;
    if (m_window->isVisible() && !m_hiding) {
        bringToFront();
    } else {
        // Hidden (at full opacity): fade in from 0. Fading out: turn back from where it is.
        if (!m_window->isVisible())
            m_fade->jump(0);
        m_hiding = false;
        bringToFront();
        m_fade->fadeTo(1, showFade);
    }
    updateShowHideTitles();
}

void AppDelegate::hideSheet()
{
    if (!m_window || !m_window->isVisible() || m_hiding)
        return;
    m_hiding = true;
    m_fade->fadeTo(0, hideFade, [this] { finishHide(); });
}

void AppDelegate::putAway()
{
    if (trayShown()) {
        hideSheet();
        return;
    }
    if (!m_window || !m_window->isVisible())
        return;
    // Qt still counts a minimised window as visible, so sheetShown() tests both, and showSheet()
    // restores it without a fade.
    m_window->showMinimized();
    updateShowHideTitles();
}

void AppDelegate::finishHide()
{
    m_hiding = false;
    if (m_window)
        m_window->hide();
    // Opaque again only once the window is hidden, so the sheet does not flash; revealSheet() and
    // showSheet() set their own starting opacity.
    m_fade->jump(1);
    updateShowHideTitles();
}

void AppDelegate::toggleSheet()
{
    // A sheet fading out counts as going: toggling it again brings it back.
    if (sheetShown() && !m_hiding)
        putAway();
    else
        showSheet();
}

void AppDelegate::revealSheet()
{
    if (!m_window) {
        updateShowHideTitles();
        return;
    }
    leaveTaskBar();
    if (m_window->isVisible() && !m_hiding) {
        m_window->raise();
        updateShowHideTitles();
        return;
    }
    m_hiding = false;
    m_fade->jump(1);
    // The attribute is put back after the show, so that it affects this one only.
    const bool quiet = m_window->testAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->show();
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    m_window->raise();
    updateShowHideTitles();
}

void AppDelegate::bringToFront()
{
    leaveTaskBar();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AppDelegate::leaveTaskBar()
{
    // Clears the minimised bit alone; a maximised window stays so.
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
}

bool AppDelegate::sheetShown() const
{
    return m_window && m_window->isVisible() && !m_window->isMinimized();
}

bool AppDelegate::trayShown() const
{
    return m_statusItem && m_statusItem->isShown();
}

void AppDelegate::updateShowHideTitles()
{
    emit sheetShownChanged(sheetShown());
}
