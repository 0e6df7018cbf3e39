/*
 * Lists the rows of a gift's context menu as plain data, in the order shown, in the form that
 * GiftItem::buildMenu turns into actions and GiftItem::perform carries out.
 */
#include "Views/Gift/GiftMenu.h"

#include "Support/Langue.h"

namespace GiftMenu {

std::vector<Entry> entries(const WishItem &item)
{
    auto text = [](const char *key) { return Langue::texte(QString::fromUtf8(key)); };
    std::vector<Entry> menu;
    menu.push_back({text("Écrire son nom, son prix, son lien…"), Action::editLabel});
    if (item.linkURL())
        menu.push_back({text("Ouvrir le lien du cadeau"), Action::openLink});
    menu.push_back({text("Mettre au premier plan"), Action::bringToFront});
    menu.push_back({text("Changer de scotch"), Action::cycleTape});
    // The empty entry is the separator that sets removal apart.
    menu.push_back({});
    menu.push_back({text("Retirer de la liste"), Action::remove, true});
    return menu;
}

} // namespace GiftMenu
