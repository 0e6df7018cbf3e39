// The sticker's context menu: shown without waiting for the choice, which acts by the sticker's id.
#include "Model/ListStore.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sticker/StickerItem.h"
#include "Views/Sticker/StickerRules.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include <algorithm>

void StickerItem::fillMenu(QMenu &menu)
{
    // The menu can outlive the item; the QPointer turns null when the item is destroyed, which the
    // entries test before they act.
    const QPointer<StickerItem> self(this);
    for (const StickerMenu::Entry &entry : StickerMenu::entries()) {
        if (entry.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry.text, &menu, [self, what = entry.action] {
            if (self)
                self->perform(what);
        });
        action->setProperty("destructive", entry.destructive);
    }
}

void StickerItem::perform(StickerMenu::Action action)
{
    // Looked up when the choice is made, not when the menu opened, so a resize starts from the
    // size stored by then and a removed sticker is simply not found.
    const std::vector<Sticker> &stickers = m_context.store.list().stickers;
    const auto stored = std::find_if(stickers.begin(), stickers.end(), [this](const Sticker &s) { return s.id == m_id; });
    if (stored == stickers.end() || m_crumpling)
        return;
    switch (action) {
    case StickerMenu::Action::grow:
        resize(*stored, StickerRules::growFactor);
        break;
    case StickerMenu::Action::shrink:
        resize(*stored, StickerRules::shrinkFactor);
        break;
    case StickerMenu::Action::peelOff:
        m_context.store.crumpleThenRemove({m_id}, QStringLiteral("Retirer de la liste"));
        break;
    }
}

void StickerItem::resize(const Sticker &stored, double factor)
{
    Sticker changed = stored;
    // The two factors undo each other only away from the limits: 80 grows to 100 and shrinks back
    // to 80, but 120 grows to 140 instead of 150 and then shrinks to 112.
    changed.size = StickerRules::resized(stored.size, factor);
    commit(changed, "Ajuster la gommette", AnimationSpec::spring(0.3, 0.6));
}

// The menu pops up and the handler returns: no event loop runs inside it while the store's timers
// may remove the sticker.
void StickerItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (m_crumpling) {
        event->ignore();
        return;
    }
    auto *menu = new QMenu;
    // The menu has no parent to delete it, so closing it must; its entries' connections go with
    // it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu);
    menu->popup(event->screenPos());
    event->accept();
}
