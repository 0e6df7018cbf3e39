#include "Views/Toolbar/ToolbarPopups.h"

#include "Views/Popovers/Popover.h"
#include "Views/Sticker/StickerPalette.h"

#include <QVBoxLayout>

PopoverPopup::PopoverPopup(QWidget *content) : m_popover(std::make_unique<Popover>())
{
    auto *layout = new QVBoxLayout(m_popover.get());
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(m_popover.get());
    layout->addWidget(content);
    QObject::connect(m_popover.get(), &Popover::closed, m_popover.get(), [this] {
        if (closed)
            closed();
    });
}

PopoverPopup::~PopoverPopup()
{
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
