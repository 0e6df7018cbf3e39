#pragma once

#include "Views/Toolbar/SheetToolbar.h"

#include <memory>

class FrameClock;
class Popover;
class QWidget;

// A tool bar popup over a Popover that holds content, hanging below its tool. The popover is a
// Qt::Popup that does not replay the outside click that closed it, so a click on the tool of an open
// popover only closes it.
class PopoverPopup final : public ToolbarPopup {
public:
    explicit PopoverPopup(QWidget *content);
    ~PopoverPopup() override;

    void open(const QRect &anchorGlobal) override;
    void close() override;
    Popover &popover() const { return *m_popover; }

private:
    std::unique_ptr<Popover> m_popover;
};

// The sticker palette in a popover; each pick goes to calls.pick and leaves it open.
std::unique_ptr<ToolbarPopup> stickerPopup(FrameClock &clock, const ToolbarPopupCalls &calls);
