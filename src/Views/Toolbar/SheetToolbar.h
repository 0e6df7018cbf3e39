#pragma once

#include "Model/WishList.h"
#include "Views/Items/SheetActions.h"

#include <QGraphicsObject>

#include <array>
#include <functional>
#include <memory>

struct SheetContext;
class ToolItem;

// The three popovers that hang from the tool bar.
enum class ToolbarPopover { stickers, settings, library };

// A popover as the tool bar drives it: opened under a tool's rectangle on screen, closed by the bar
// or by the platform (outside click, Escape); closed() must then be called once.
class ToolbarPopup {
public:
    virtual ~ToolbarPopup() = default;
    virtual void open(const QRect &anchorGlobal) = 0;
    virtual void close() = 0;
    std::function<void()> closed;
};

// What a popover's content may ask of the bar.
struct ToolbarPopupCalls {
    std::function<void()> close;            // the popover's own closing ("onClose")
    std::function<void()> newList;          // closes the popover, then the new-list action
    std::function<void(StickerKind)> pick;  // the palette's picks: the store adds the sticker
};

// The floating capsule of the sheet's ten tools: scissors menu, stickers, settings, lists, magic
// wand, a divider, share, download menu, pin and hide. Its bounds are the capsule's (origin at its
// top-left corner); the capsule and its shadow are drawn by a child beneath the tools.
// popoverOpenChanged follows the three popovers, after each change of one of them.
class SheetToolbar : public QGraphicsObject {
    Q_OBJECT
public:
    using PopupMaker = std::function<std::unique_ptr<ToolbarPopup>(ToolbarPopover, const ToolbarPopupCalls &)>;

    SheetToolbar(SheetContext &context, SheetActions actions, PopupMaker makePopup, QGraphicsItem *parent = nullptr);
    ~SheetToolbar() override;

    // The capsule's size.
    QSizeF size() const;
    bool popoverOpen() const;
    bool isShown(ToolbarPopover which) const;
    // Opens or closes one popover (the tool's click toggles it).
    void setShown(ToolbarPopover which, bool shown);
    // The tools in their order (the divider is not one).
    const std::array<ToolItem *, 9> &tools() const { return m_tools; }
    ToolItem *tool(const QString &symbol) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void popoverOpenChanged(bool open);

private:
    void build();
    void layOut();
    void addCapsule();
    void followActions();
    void popupClosed(ToolbarPopover which);
    ToolbarPopupCalls callsFor(ToolbarPopover which);

    SheetContext &m_context;
    SheetActions m_actions;
    PopupMaker m_makePopup;
    std::array<ToolItem *, 9> m_tools{};
    std::array<bool, 3> m_shown{};
    std::array<std::unique_ptr<ToolbarPopup>, 3> m_popups;
};
