#pragma once

#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Views/Shared/Popover.h"

#include <QHash>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class PaperTile;
struct SheetContext;

// "Ma feuille": the open list's four texts, written into it at each keystroke without an undo step,
// its paper (one undo step per change), the switches of the preferences and a new list. It follows
// the store and the preferences while open, whoever changes them.
class SettingsPopover final : public Popover {
    Q_OBJECT
public:
    SettingsPopover(SheetContext &context, std::function<void()> onNewList, QWidget *parent = nullptr);

    QLineEdit *lineField(ListStore::ListText which) const;
    QPlainTextEdit *messageField() const;
    PaperTile *tile(PaperStyle style) const;
    QCheckBox *switchButton(Preferences::Switch which) const; // snow, sounds, pinned
    QPushButton *newListButton() const { return m_newList; }

private:
    QWidget *textField(ListStore::ListText which, const QString &caption, const QString &placeholder);
    QWidget *paperRow();
    QWidget *switches();
    void follow(const WishList &list, bool animated);

    SheetContext &m_context;
    QHash<int, QLineEdit *> m_lines;
    QPlainTextEdit *m_message = nullptr;
    QHash<int, PaperTile *> m_tiles;
    QHash<int, QCheckBox *> m_switches;
    QPushButton *m_newList = nullptr;
};
