/*
 * Creates the status item once, then announces the sheet's state; later calls do nothing.
 */
#include "App/AppDelegate.h"

#include "App/StatusItem.h"

#include <QMenu>

void AppDelegate::makeStatusItem(std::unique_ptr<QMenu> menu)
{
    if (m_statusItem)
        return;
    m_statusItem = std::make_unique<StatusItem>(std::move(menu));
    updateShowHideTitles();
}
