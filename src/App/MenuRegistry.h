#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;

// The menu items that show a switch's state, by toggle key ("pinned", "snow", "sounds", "magic",
// "icloud"), and the items that show or hide the sheet.
class MenuRegistry final {
public:
    void registerToggle(QAction *item, const QString &key);
    // Checks or unchecks every item of the key; a key without items changes nothing.
    void setToggle(const QString &key, bool on);
    int toggleCount(const QString &key) const;

    void addShowHide(QAction *item);
    // "Ranger ma liste" while the sheet is visible, "Sortir ma liste" otherwise.
    void updateShowHideTitles(bool sheetVisible);
    int showHideCount() const { return int(m_showHide.size()); }

private:
    QHash<QString, QList<QPointer<QAction>>> m_toggles;
    QList<QPointer<QAction>> m_showHide;
};
