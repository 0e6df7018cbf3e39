#pragma once

#include <QString>
#include <vector>

// The entries of a sticker's context menu, in order, as a model the item turns into a QMenu.
namespace StickerMenu {

enum class Action { grow, shrink, peelOff };

struct Entry {
    QString text;      // empty for a separator
    Action action = Action::grow;
    bool destructive = false;
    bool isSeparator() const { return text.isEmpty(); }
};

// "Agrandir", "Rétrécir", a divider and "Décoller la gommette".
std::vector<Entry> entries();

} // namespace StickerMenu
