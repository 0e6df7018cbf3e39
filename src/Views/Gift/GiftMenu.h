#pragma once

#include "Model/WishList.h"

#include <QString>
#include <vector>

// The entries of a gift's context menu, in order, as a model the item turns into a QMenu.
namespace GiftMenu {

enum class Action { editLabel, openLink, bringToFront, cycleTape, remove };

struct Entry {
    QString text;      // empty for a separator
    Action action = Action::editLabel;
    bool destructive = false;
    bool isSeparator() const { return text.isEmpty(); }
};

// "Ouvrir le lien du cadeau" only when the gift's link gives an address.
std::vector<Entry> entries(const WishItem &item);

} // namespace GiftMenu
