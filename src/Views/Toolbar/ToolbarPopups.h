#pragma once

#include "Views/Toolbar/SheetToolbar.h"

#include <functional>
#include <memory>

class FrameClock;
class ImageCache;
class ListKeeper;
class ListStore;
class Popover;
class QThreadPool;
class QWidget;
struct ListShelves;
struct SheetContext;

// A tool bar popup over a Popover that holds content, hanging below its tool. The popover is a
// Qt::Popup that does not replay the outside click that closed it, so a click on the tool of an open
// popover only closes it.
class PopoverPopup final : public ToolbarPopup {
public:
    explicit PopoverPopup(QWidget *content);
    // A popover with content of its own.
    explicit PopoverPopup(std::unique_ptr<Popover> popover);
    // A popover is a panel of its own: held as content it would be a second panel inside the first.
    explicit PopoverPopup(Popover *popover) = delete;
    ~PopoverPopup() override;

    void open(const QRect &anchorGlobal) override;
    void close() override;
    Popover &popover() const { return *m_popover; }

private:
    std::unique_ptr<Popover> m_popover;
};

// The sticker palette in a popover; each pick goes to calls.pick and leaves it open.
std::unique_ptr<ToolbarPopup> stickerPopup(FrameClock &clock, const ToolbarPopupCalls &calls);
// "Ma feuille" in its popover; "Commencer une nouvelle liste…" runs calls.newList, which closes it.
std::unique_ptr<ToolbarPopup> settingsPopup(SheetContext &context, const ToolbarPopupCalls &calls);
// "Mes listes" in its popover, which places itself again as its rows come in; opening a list closes
// it, "Nouvelle liste" closes it and runs calls.newList.
std::unique_ptr<ToolbarPopup> libraryPopup(ListStore &store, ListKeeper &keeper, std::function<ListShelves()> shelves, ImageCache &images,
                                           QThreadPool &readers, const ToolbarPopupCalls &calls);
