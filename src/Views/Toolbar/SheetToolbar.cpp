#include "Views/Toolbar/SheetToolbar.h"

#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Support/Langue.h"
#include "Views/Items/SheetContext.h"
#include "Views/Toolbar/ToolItem.h"

#include <QMenu>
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

// The entry keeps its own copy of the action: a choice may come once the bar is gone.
QAction *entry(QMenu &menu, const char *key, const std::function<void()> &action)
{
    QAction *added = menu.addAction(t(key));
    QObject::connect(added, &QAction::triggered, &menu, [action] {
        if (action)
            action();
    });
    return added;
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
    followPreferences();
    if (Preferences *prefs = m_context.preferences) {
        connect(prefs, &Preferences::magicClipboardChanged, this, [this] { followPreferences(); });
        connect(prefs, &Preferences::pinnedChanged, this, [this] { followPreferences(); });
    }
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
    m_tools[4] = new ToolItem(m_context, QStringLiteral("wand.and.stars"), [this] { toggleWand(); }, this);
    m_tools[5] = new ToolItem(m_context, QStringLiteral("paperplane.fill"), [this] {
        if (!m_actions.share)
            return;
        const QRect anchor = m_tools[5]->globalRect();
        m_actions.share(anchor.isEmpty() ? std::nullopt : std::optional<QRect>(anchor));
    }, this);
    m_tools[5]->setToolTip(t("Envoyer ma liste (Messages, Mail, AirDrop…)"));
    m_tools[6] = new ToolItem(m_context, QStringLiteral("arrow.down.to.line"), [this](QMenu &menu) {
        entry(menu, "Enregistrer en image (PNG)…", m_actions.savePNG);
        entry(menu, "Enregistrer en PDF…", m_actions.savePDF);
        entry(menu, "Copier l'image (pour la coller ailleurs)", m_actions.copyImage);
        menu.addSeparator();
        entry(menu, "Imprimer pour la poster au Père Noël…", m_actions.printList);
    }, this);
    m_tools[6]->setToolTip(t("Télécharger ma liste"));
    m_tools[7] = new ToolItem(m_context, QStringLiteral("pin"), [this] { togglePin(); }, this);
    m_tools[7]->setToolTip(t("Garder la feuille au-dessus des autres fenêtres"));
    m_tools[8] = new ToolItem(m_context, QStringLiteral("xmark"), [this] {
        if (m_actions.hide)
            m_actions.hide();
    }, this);
    m_tools[8]->setToolTip(t("Ranger la feuille (elle reste dans la barre des menus 🎁)"));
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

void SheetToolbar::followPreferences()
{
    const Preferences *prefs = m_context.preferences;
    const bool magic = prefs && prefs->magicClipboard();
    const bool pinned = prefs && prefs->pinned();
    m_tools[4]->setActive(magic);
    m_tools[4]->setToolTip(magic ? t("Baguette magique activée : chaque image copiée (clic droit → Copier l'image) "
                                     "arrive sur la feuille")
                                 : t("Baguette magique : découper automatiquement chaque image que tu copies"));
    m_tools[7]->setActive(pinned);
    m_tools[7]->setSymbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
}

void SheetToolbar::toggleWand()
{
    Preferences *prefs = m_context.preferences;
    if (!prefs)
        return;
    prefs->setMagicClipboard(!prefs->magicClipboard());
    m_context.store.showToast(prefs->magicClipboard()
                                  ? t("🪄 Baguette magique activée ! Fais clic droit → « Copier l'image » sur n'importe "
                                      "quel site.")
                                  : t("Baguette magique rangée."));
    followPreferences();
}

void SheetToolbar::togglePin()
{
    if (Preferences *prefs = m_context.preferences)
        prefs->setPinned(!prefs->pinned());
    followPreferences();
}

ToolItem *SheetToolbar::tool(const QString &symbol) const
{
    for (ToolItem *item : m_tools)
        if (item->symbol() == symbol)
            return item;
    return nullptr;
}
