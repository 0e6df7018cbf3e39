/*
 * Builds the sticker menu's rows afresh on each call, with their words passed through
 * Langue::texte; the default-constructed row has no text, which makes it the separator.
 */
#include "Views/Sticker/StickerMenu.h"

#include "Support/Langue.h"

namespace StickerMenu {

std::vector<Entry> entries()
{
    auto text = [](const char *key) { return Langue::texte(QString::fromUtf8(key)); };
    return {
        {text("Agrandir"), Action::grow},
        {text("Rétrécir"), Action::shrink},
        {},
        {text("Décoller la gommette"), Action::peelOff, true},
    };
}

} // namespace StickerMenu
