/*
 * Keeps lists of menu actions so that one call updates all those showing the same state; the
 * actions are held weakly and not owned.
 */
#include "App/MenuRegistry.h"

#include "Support/Langue.h"

#include <QAction>

void MenuRegistry::registerToggle(QAction *item, const QString &key)
{
    m_toggles[key].append(item);
}

void MenuRegistry::setToggle(const QString &key, bool on)
{
    // Looks up without inserting, so an unknown key leaves no empty list behind.
    const auto found = m_toggles.constFind(key);
    if (found == m_toggles.constEnd())
        return;
    for (const QPointer<QAction> &item : *found) {
        // Null once the action is destroyed; its entry stays in the list and still counts in
        // toggleCount().
        if (item)
            item->setChecked(on);
    }
}

int MenuRegistry::toggleCount(const QString &key) const
{
    return int(m_toggles.value(key).size());
}

void MenuRegistry::addShowHide(QAction *item)
{
    m_showHide.append(item);
}

void MenuRegistry::updateShowHideTitles(bool sheetVisible)
{
    const QString title = Langue::texte(sheetVisible ? QStringLiteral("Ranger ma liste") : QStringLiteral("Sortir ma liste"));
    for (const QPointer<QAction> &item : m_showHide) {
        if (item)
            item->setText(title);
    }
}
