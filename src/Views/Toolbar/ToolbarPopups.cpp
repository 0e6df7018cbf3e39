/*
 * Puts the tool bar's popovers behind the ToolbarPopup interface. PopoverPopup forwards open() and
 * close() to the Popover it owns and passes that popover's closed signal back through the closed
 * callback, while the factories build each content with the callbacks it needs.
 */
#include "Views/Toolbar/ToolbarPopups.h"

#include "Views/Popovers/LibraryPopover.h"
#include "Views/Popovers/SettingsPopover.h"
#include "Views/Shared/Popover.h"
#include "Views/Sticker/StickerPalette.h"

#include <QVBoxLayout>

// The delegated constructor runs first, so m_popover exists and is connected here. Reparenting
// hands the content to the popover, which deletes it.
PopoverPopup::PopoverPopup(QWidget *content) : PopoverPopup(std::make_unique<Popover>())
{
    auto *layout = new QVBoxLayout(m_popover.get());
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(m_popover.get());
    layout->addWidget(content);
}

PopoverPopup::PopoverPopup(std::unique_ptr<Popover> popover) : m_popover(std::move(popover))
{
    QObject::connect(m_popover.get(), &Popover::closed, m_popover.get(), [this] {
        if (closed)
            closed();
    });
}

PopoverPopup::~PopoverPopup()
{
    // m_popover is destroyed after this body; with the callback cleared, a closed signal sent
    // during that teardown cannot reach the bar.
    closed = nullptr;
}

void PopoverPopup::open(const QRect &anchorGlobal)
{
    m_popover->popUp(anchorGlobal, Popover::Side::below);
}

void PopoverPopup::close()
{
    m_popover->close();
}

std::unique_ptr<ToolbarPopup> stickerPopup(FrameClock &clock, const ToolbarPopupCalls &calls)
{
    return std::make_unique<PopoverPopup>(new StickerPalette(clock, calls.pick));
}

std::unique_ptr<ToolbarPopup> settingsPopup(SheetContext &context, const ToolbarPopupCalls &calls)
{
    return std::make_unique<PopoverPopup>(std::make_unique<SettingsPopover>(context, calls.newList));
}

std::unique_ptr<ToolbarPopup> libraryPopup(ListStore &store, ListKeeper &keeper, std::function<ListShelves()> shelves, ImageCache &images,
                                           QThreadPool &readers, const ToolbarPopupCalls &calls)
{
    // Its own closing reaches the bar through the popover's closed(), as calls.close would.
    return std::make_unique<PopoverPopup>(std::make_unique<LibraryPopover>(store, keeper, std::move(shelves), images, readers, calls.newList));
}
