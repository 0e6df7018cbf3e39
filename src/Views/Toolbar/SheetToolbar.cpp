/*
 * Builds the tool bar from a table of rows, places its tools and keeps them in step with the
 * shell's actions. Each row becomes one ToolItem, which either fills a menu or runs the row's
 * click; a popover row gets a click that toggles its popover. Menu entries and plain clicks end in
 * an action or a callback of SheetActions. Whenever a followed action changes, the tooltips and
 * check marks are read again from the actions. The rows must stay where they are in memory,
 * because the tools' clicks refer to them.
 */
#include "Views/Toolbar/SheetToolbar.h"

#include "Support/Langue.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Toolbar/ToolItem.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPainter>

namespace {

constexpr double spacing = 3;
constexpr double padX = 8;
constexpr double padY = 5;
constexpr double dividerWidth = 1 + 2 * 3;
constexpr double dividerHeight = 18;

QString t(const char *key)
{
    return Langue::texte(QString::fromUtf8(key));
}

// A menu entry of a tool: no shortcut, and it triggers the shell's action, which outlives the bar (a
// choice may come once the bar is gone).
void entry(QMenu &menu, const QString &title, QAction *action)
{
    QAction *added = menu.addAction(title);
    // The menu is the connection's context, so the connection ends with the menu; the QPointer
    // covers an action that is null or destroyed before the choice.
    QObject::connect(added, &QAction::triggered, &menu, [target = QPointer<QAction>(action)] {
        if (target)
            target->trigger();
    });
}

// An entry in words of the tool bar's own.
void entry(QMenu &menu, const char *key, QAction *action)
{
    entry(menu, t(key), action);
}

// An entry with the action's own words.
void entry(QMenu &menu, QAction *action)
{
    entry(menu, action ? action->text() : QString(), action);
}

std::function<void(const ToolItem &)> triggerOf(QAction *action)
{
    // Holds the action weakly, so a click after the action is destroyed does nothing. The clicked
    // tool is ignored, as an action needs no anchor.
    return [target = QPointer<QAction>(action)](const ToolItem &) {
        if (target)
            target->trigger();
    };
}

// The scissors' menu: a picture pasted or chosen.
void fillScissorsMenu(QMenu &menu, const SheetActions &actions)
{
    entry(menu, "Coller une image  (⌘V)", actions.paste);
    entry(menu, "Choisir une image sur le Mac…", actions.openImages);
}

// The download menu: the list as a picture, as a PDF, copied, printed.
void fillDownloadMenu(QMenu &menu, const SheetActions &actions)
{
    entry(menu, actions.savePNG);
    entry(menu, actions.savePDF);
    entry(menu, "Copier l'image (pour la coller ailleurs)", actions.copyImage);
    menu.addSeparator();
    entry(menu, "Imprimer pour la poster au Père Noël…", actions.printList);
}

void flipWand(const SheetActions &actions)
{
    if (actions.flipWand)
        actions.flipWand();
}

// The share, anchored on the tool's square on screen when it has one.
void share(const SheetActions &actions, const ToolItem &clicked)
{
    if (!actions.shareFrom)
        return;
    const QRect anchor = clicked.globalRect();
    // An empty rectangle is passed on as no anchor at all, so the receiver doesn't get a place
    // that means nothing.
    actions.shareFrom(anchor.isEmpty() ? std::nullopt : std::optional<QRect>(anchor));
}

} // namespace

SheetToolbar::SheetToolbar(SheetContext &context, SheetActions actions, PopupMaker makePopup, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_context(context)
    , m_actions(std::move(actions))
    , m_makePopup(std::move(makePopup))
{
    // The capsule is drawn by a child, so the scene needn't call this item's paint.
    setFlag(ItemHasNoContents);
    // The order matters: layOut and followActions use the items that build makes, and layOut
    // records the dividers that size counts.
    build();
    layOut();
    addCapsule();
    followActions();
}

SheetToolbar::~SheetToolbar()
{
    // The popups are destroyed after this body, as members. Emptying closed first means that a
    // popup closing during its own destruction has no callback left to run.
    for (auto &popup : m_popups)
        if (popup)
            popup->closed = nullptr;
}

// The tools in their order.
std::vector<SheetToolbar::Tool> SheetToolbar::table()
{
    // Refers to the member, not to a local copy, so the lambdas below that capture it stay valid
    // after table returns, for as long as the bar lives.
    const SheetActions &a = m_actions;
    return {
        {.symbol = "scissors",
         .toolTip = "Ajouter un cadeau (tu peux aussi glisser une image sur la feuille)",
         .menu = [&a](QMenu &menu) { fillScissorsMenu(menu, a); }},
        {.symbol = "star.fill", .toolTip = "Coller des gommettes", .popover = ToolbarPopover::stickers},
        {.symbol = "paintbrush.pointed.fill",
         .toolTip = "Personnaliser la feuille",
         .popover = ToolbarPopover::settings},
        {.symbol = "square.stack.fill",
         .toolTip = "Mes listes (enregistrées toutes seules)",
         .popover = ToolbarPopover::library},
        {.symbol = "wand.and.stars",
         .click = [&a](const ToolItem &) { flipWand(a); },
         .follows = a.magic,
         .showsCheck = true,
         .dividerAfter = true},
        {.symbol = "paperplane.fill",
         .click = [&a](const ToolItem &clicked) { share(a, clicked); },
         .follows = a.share},
        {.symbol = "arrow.down.to.line",
         .toolTip = "Télécharger ma liste",
         .menu = [&a](QMenu &menu) { fillDownloadMenu(menu, a); }},
        {.symbol = "pin",
         .click = triggerOf(a.pinned),
         .follows = a.pinned,
         .showsCheck = true,
         .checkedSymbol = "pin.fill"},
        {.symbol = "xmark", .click = triggerOf(a.hide), .follows = a.hide},
    };
}

void SheetToolbar::build()
{
    m_tools = table();
    for (Tool &tool : m_tools) {
        const QString symbol = QString::fromLatin1(tool.symbol);
        // Popover rows have no click in the table, since toggling needs the bar itself; it must be
        // set before the tool can be pressed.
        if (tool.popover)
            tool.click = [this, which = *tool.popover](const ToolItem &) {
                setShown(which, !isShown(which));
            };
        // Captures the row by reference and reads its click and item only when pressed, as the
        // item doesn't exist yet here. Growing or copying m_tools afterwards would leave this
        // reference dangling.
        const std::function<void()> press = [&tool] { tool.click(*tool.item); };
        tool.item = tool.menu ? new ToolItem(m_context, symbol, tool.menu, this)
                              : new ToolItem(m_context, symbol, press, this);
        if (tool.toolTip)
            tool.item->setToolTip(t(tool.toolTip));
        // One changed action refreshes the whole bar, so no record is needed of which tool follows
        // which action.
        if (tool.follows)
            connect(tool.follows, &QAction::changed, this, &SheetToolbar::followActions);
    }
}

// Tools are centred on their slots in one row; a divider takes its slot after its tool.
void SheetToolbar::layOut()
{
    double x = padX;
    const double middle = padY + ToolItem::side / 2;
    for (const Tool &tool : m_tools) {
        tool.item->setPos(x + ToolItem::side / 2, middle);
        x += ToolItem::side + spacing;
        if (tool.dividerAfter) {
            // In a slot 7 wide this adds 3 + 0.5 = 3.5, the centre of the line and of the slot.
            m_dividersX.push_back(x + (dividerWidth - 1) / 2 + 0.5); // the line, 1 wide, in its slot's middle
            x += dividerWidth + spacing;
        }
    }
}

QSizeF SheetToolbar::size() const
{
    const auto tools = double(m_tools.size());
    const auto dividers = double(m_dividersX.size());
    // Gaps lie between slots, dividers included, so there is one fewer than there are slots. Nine
    // tools and one divider make 9 gaps: 9 sides + 7 + 27, then 16 of padding. This must match the
    // steps in layOut, and it counts a divider only once layOut has recorded it.
    const double row = tools * ToolItem::side + dividers * dividerWidth + (tools + dividers - 1) * spacing;
    return {row + 2 * padX, ToolItem::side + 2 * padY};
}

// The tools without words of their own show their actions' tooltips, the switches their check marks.
void SheetToolbar::followActions()
{
    for (const Tool &tool : m_tools) {
        // This skips the check mark too, so a row that uses showsCheck must leave toolTip unset,
        // as the wand and the pin do.
        if (tool.toolTip)
            continue;
        tool.item->setToolTip(tool.follows ? tool.follows->toolTip() : QString());
        if (tool.showsCheck) {
            // A missing action counts as unchecked, which also puts back the plain symbol.
            const bool checked = tool.follows && tool.follows->isChecked();
            tool.item->setActive(checked);
            if (tool.checkedSymbol)
                tool.item->setSymbol(QString::fromLatin1(checked ? tool.checkedSymbol : tool.symbol));
        }
    }
}

std::vector<ToolItem *> SheetToolbar::tools() const
{
    std::vector<ToolItem *> items;
    for (const Tool &tool : m_tools)
        items.push_back(tool.item);
    return items;
}

ToolItem *SheetToolbar::tool(const QString &symbol) const
{
    // Compares with the item's symbol, not the row's. followActions changes the item's for the
    // pin, so the name to look for depends on whether it is checked. Without a match the result is
    // null.
    for (const Tool &tool : m_tools)
        if (tool.item->symbol() == symbol)
            return tool.item;
    return nullptr;
}

ToolItem *SheetToolbar::popoverTool(ToolbarPopover which) const
{
    for (const Tool &tool : m_tools)
        if (tool.popover == which)
            return tool.item;
    return nullptr;
}
