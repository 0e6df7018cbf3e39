#include "App/AppDelegate.h"

#include "App/SheetFade.h"
#include "App/StatusItem.h"
#include "Views/DropTarget.h"

#include <QCloseEvent>
#include <QEvent>
#include <QWidget>

AppDelegate::AppDelegate(Parts parts, QObject *parent)
    : QObject(parent), m_store(parts.store), m_clock(parts.clock), m_settings(parts.settings)
{}

AppDelegate::~AppDelegate()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_fade.reset();
    m_ownedWindow.reset();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // The window lives for the whole run: closing it (Alt+F4) only puts the sheet away.
        event->ignore();
        putAway();
        return true;
    case QEvent::WindowStateChange:
        // Minimised or brought back from the task bar.
        updateShowHideTitles();
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        saveFrame();
        return false;
    default:
        return false;
    }
}
