/*
 * Strips shortcuts from item texts as Qt fills in the style option, for drawing and for
 * shownText() alike.
 */
#include "App/StatusMenu.h"

#include <QStyleOptionMenuItem>

StatusMenu::StatusMenu(QAction *hinted, QWidget *parent)
    : QMenu(parent)
    , m_hinted(hinted)
{
}

QString StatusMenu::shownText(const QAction *action) const
{
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option.text;
}

void StatusMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    if (action == m_hinted.data())
        return;
    // QMenu puts the shortcut after a tab, so "Show\tCtrl+S" is cut to "Show".
    const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        option->text.truncate(tab);
}
