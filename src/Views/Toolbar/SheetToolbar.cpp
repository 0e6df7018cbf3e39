#include "Views/Toolbar/SheetToolbar.h"

#include "Support/Langue.h"
#include "Views/Items/SheetContext.h"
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

std::function<void()> triggerOf(QAction *action)
{
    return [target = QPointer<QAction>(action)] {
        if (target)
            target->trigger();
    };
}

} // namespace

SheetToolbar::SheetToolbar(SheetContext &context, SheetActions actions, PopupMaker makePopup, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_context(context)
    , m_actions(std::move(actions))
    , m_makePopup(std::move(makePopup))
{
    setFlag(ItemHasNoContents);
    build();
    layOut();
    addCapsule();
    followActions();
    for (QAction *action : {m_actions.magic, m_actions.pinned, m_actions.share, m_actions.hide})
        if (action)
            connect(action, &QAction::changed, this, &SheetToolbar::followActions);
}

SheetToolbar::~SheetToolbar()
{
    for (auto &popup : m_popups)
        if (popup)
            popup->closed = nullptr;
}

void SheetToolbar::build()
{
    const auto popoverTool = [this](const char *symbol, ToolbarPopover which) {
        return new ToolItem(m_context, QString::fromLatin1(symbol), [this, which] { setShown(which, !isShown(which)); }, this);
    };
    m_tools[0] = new ToolItem(m_context, QStringLiteral("scissors"), [this](QMenu &menu) {
        entry(menu, "Coller une image  (⌘V)", m_actions.paste);
        entry(menu, "Choisir une image sur le Mac…", m_actions.openImages);
    }, this);
    m_tools[0]->setToolTip(t("Ajouter un cadeau (tu peux aussi glisser une image sur la feuille)"));
    m_tools[1] = popoverTool("star.fill", ToolbarPopover::stickers);
    m_tools[1]->setToolTip(t("Coller des gommettes"));
    m_tools[2] = popoverTool("paintbrush.pointed.fill", ToolbarPopover::settings);
    m_tools[2]->setToolTip(t("Personnaliser la feuille"));
    m_tools[3] = popoverTool("square.stack.fill", ToolbarPopover::library);
    m_tools[3]->setToolTip(t("Mes listes (enregistrées toutes seules)"));
    m_tools[4] = new ToolItem(m_context, QStringLiteral("wand.and.stars"), [this] {
        if (m_actions.flipWand)
            m_actions.flipWand();
    }, this);
    m_tools[5] = new ToolItem(m_context, QStringLiteral("paperplane.fill"), [this] {
        if (!m_actions.shareFrom)
            return;
        const QRect anchor = m_tools[5]->globalRect();
        m_actions.shareFrom(anchor.isEmpty() ? std::nullopt : std::optional<QRect>(anchor));
    }, this);
    m_tools[6] = new ToolItem(m_context, QStringLiteral("arrow.down.to.line"), [this](QMenu &menu) {
        entry(menu, m_actions.savePNG);
        entry(menu, m_actions.savePDF);
        entry(menu, "Copier l'image (pour la coller ailleurs)", m_actions.copyImage);
        menu.addSeparator();
        entry(menu, "Imprimer pour la poster au Père Noël…", m_actions.printList);
    }, this);
    m_tools[6]->setToolTip(t("Télécharger ma liste"));
    m_tools[7] = new ToolItem(m_context, QStringLiteral("pin"), triggerOf(m_actions.pinned), this);
    m_tools[8] = new ToolItem(m_context, QStringLiteral("xmark"), triggerOf(m_actions.hide), this);
}

// Tools are centred on their slots in one row; the divider takes its slot after the wand.
void SheetToolbar::layOut()
{
    double x = padX;
    const double middle = padY + ToolItem::side / 2;
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        if (i == 5)
            x += dividerWidth + spacing;
        m_tools[i]->setPos(x + ToolItem::side / 2, middle);
        x += ToolItem::side + spacing;
    }
}

QSizeF SheetToolbar::size() const
{
    const double row = double(m_tools.size()) * ToolItem::side + dividerWidth + double(m_tools.size()) * spacing;
    return {row + 2 * padX, ToolItem::side + 2 * padY};
}

// The switches, the share and hide tools show their actions' tooltips and check marks.
void SheetToolbar::followActions()
{
    const auto toolTipOf = [](const QAction *action) { return action ? action->toolTip() : QString(); };
    const bool magic = m_actions.magic && m_actions.magic->isChecked();
    const bool pinned = m_actions.pinned && m_actions.pinned->isChecked();
    m_tools[4]->setActive(magic);
    m_tools[4]->setToolTip(toolTipOf(m_actions.magic));
    m_tools[5]->setToolTip(toolTipOf(m_actions.share));
    m_tools[7]->setActive(pinned);
    m_tools[7]->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    m_tools[7]->setToolTip(toolTipOf(m_actions.pinned));
    m_tools[8]->setToolTip(toolTipOf(m_actions.hide));
}

ToolItem *SheetToolbar::tool(const QString &symbol) const
{
    for (ToolItem *item : m_tools)
        if (item->symbol() == symbol)
            return item;
    return nullptr;
}
