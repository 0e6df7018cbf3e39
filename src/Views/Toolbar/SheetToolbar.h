#pragma once

#include "Model/WishList.h"
#include "Views/Shared/SheetActions.h"

#include <QGraphicsObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct SheetContext;
class QMenu;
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

// The floating capsule of the sheet's nine tools, built from one table: scissors menu, stickers,
// settings, lists, magic wand, a divider, share, download menu, pin and hide. Its bounds are the
// capsule's (origin at its top-left corner); the capsule and its shadow are drawn by a child beneath
// the tools. popoverOpenChanged follows the three popovers, after each change of one of them.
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
    std::vector<ToolItem *> tools() const;
    ToolItem *tool(const QString &symbol) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void popoverOpenChanged(bool open);

private:
    // One tool of the table: its symbol, its tooltip, what a click does (a button's action, a menu or
    // a popover) and whether the divider follows it.
    struct Tool {
        const char *symbol;
        const char *toolTip = nullptr; // the bar's own words; none: the tooltip of `follows`
        std::function<void(const ToolItem &clicked)> click = {};
        std::function<void(QMenu &)> menu = {};
        std::optional<ToolbarPopover> popover = {};
        QAction *follows = nullptr;          // the action whose tooltip the tool shows
        bool showsCheck = false;             // and whose check mark: the red disc
        const char *checkedSymbol = nullptr; // the symbol while checked; none: the same
        bool dividerAfter = false;
        ToolItem *item = nullptr; // made from this row
    };

    std::vector<Tool> table();
    void build();
    void layOut();
    void addCapsule();
    void followActions();
    ToolItem *popoverTool(ToolbarPopover which) const;
    void popupClosed(ToolbarPopover which);
    ToolbarPopupCalls callsFor(ToolbarPopover which);

    SheetContext &m_context;
    SheetActions m_actions;
    PopupMaker m_makePopup;
    std::vector<Tool> m_tools;       // made once, never resized: its tools' clicks hold their rows
    std::vector<double> m_dividersX; // the divider lines' centres
    std::array<bool, 3> m_shown{};
    std::array<std::unique_ptr<ToolbarPopup>, 3> m_popups;
};
