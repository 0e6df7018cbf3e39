/*
 * Builds the popover that edits a gift's three texts and writes them back to the store. The fields
 * hold the typed text, and draft gathers it for saving as well as for judging the link. Saving
 * looks the gift up again by id each time, because the list may have changed since the editor
 * opened. Closing leads through finish to save, so removal closes the editor before it touches the
 * gift.
 */
#include "Views/Gift/LabelEditor.h"

#include "Model/ListCoding.h"
#include "Model/ListStore.h"
#include "Support/Langue.h"
#include "Support/Theme.h"
#include "Views/Shared/PopoverKit.h"
#include "Views/Shared/SheetContext.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int editorWidth = 290;

// The pointer leads into the list's own storage, so use it before the list changes and do not keep
// it.
const WishItem *findGift(const WishList &list, const QUuid &id)
{
    const auto found = std::find_if(list.items.begin(), list.items.end(),
                                     [&](const WishItem &item) { return item.id == id; });
    return found == list.items.end() ? nullptr : &*found;
}

QLineEdit *addField(QVBoxLayout *layout, const QString &title, const QString &text)
{
    auto *field = new QLineEdit(text);
    field->setMaxLength(int(ListCoding::Limits::textLength)); // a list file holding more is refused
    field->setPlaceholderText(title);
    // The field is made without a parent; adding it to the layout of an existing widget gives it
    // one, which then deletes it.
    layout->addWidget(field);
    return field;
}

QPushButton *smallButton(const QString &text, const QString &symbol, const QColor &colour)
{
    auto *button = new QPushButton(PopoverKit::symbolIcon(symbol, colour, 12), text);
    button->setFont(PopoverKit::smallFont());
    button->setIconSize(QSize(12, 12));
    // In a dialog an auto-default button would answer Return, which here belongs to the fields and
    // means save.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette;
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
    return button;
}

} // namespace

LabelEditor *LabelEditor::open(SheetContext &context, const QUuid &giftId, const QRect &anchorGlobal,
                               QWidget *window)
{
    const WishItem *gift = findGift(context.store.list(), giftId);
    if (!gift)
        return nullptr;
    auto *editor = new LabelEditor(context, *gift, window);
    // Deletion waits for the event loop, so code still running in the editor when it closes, such
    // as remove, can finish with its members intact.
    connect(editor, &Popover::closed, editor, &QObject::deleteLater);
    // The popover goes on the side where reading continues: right of the gift, or left in a
    // right-to-left layout. Without a window the application's direction decides.
    const bool rightToLeft = window ? window->isRightToLeft() : QGuiApplication::isRightToLeft();
    editor->popUp(anchorGlobal, rightToLeft ? Side::left : Side::right);
    editor->m_title->setFocus();
    return editor;
}

LabelEditor::LabelEditor(SheetContext &context, const WishItem &gift, QWidget *parent)
    : Popover(parent), m_store(&context.store), m_journal(context.journal), m_giftId(gift.id),
      m_openUrl(context.openLink)
{
    auto *content = new QWidget;
    content->setFixedWidth(editorWidth);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    const QColor red = Color::festiveRed.toQColor();
    stack->addWidget(PopoverKit::header(Langue::texteEntier(QStringLiteral("Mon cadeau")),
                                          QStringLiteral("gift.fill"), red));
    m_title = addField(stack, Langue::texteEntier(QStringLiteral("Nom du cadeau")), gift.title);
    m_price = addField(stack, Langue::texteEntier(QStringLiteral("Prix (facultatif)")), gift.price);
    m_link = addField(stack, Langue::texteEntier(QStringLiteral("Lien vers le magasin (facultatif)")), gift.link);

    auto *row = new QHBoxLayout;
    m_open = smallButton(Langue::texteEntier(QStringLiteral("Ouvrir le lien")), QStringLiteral("safari"),
                         palette().color(QPalette::ButtonText));
    m_remove = smallButton(Langue::texteEntier(QStringLiteral("Retirer")), QStringLiteral("trash"), red);
    row->addWidget(m_open);
    row->addStretch(1);
    row->addWidget(m_remove);
    stack->addLayout(row);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Adding content here hands it, with its fields and buttons, over to the editor.
    outer->addWidget(content);

    for (QLineEdit *field : {m_title, m_price, m_link})
        connect(field, &QLineEdit::returnPressed, this, &LabelEditor::save);
    connect(m_link, &QLineEdit::textChanged, this, &LabelEditor::followLink);
    connect(m_open, &QPushButton::clicked, this, &LabelEditor::openLink);
    connect(m_remove, &QPushButton::clicked, this, &LabelEditor::remove);
    connect(this, &Popover::closed, this, &LabelEditor::finish);
    // The link was filled in before textChanged was connected, so the button's first visibility
    // has to be set by hand.
    followLink();
    if (m_journal)
        m_journal(QStringLiteral("étiquette ouverte"));
}

// The hiding must happen in this destructor: by the time the base class is destroyed, the fields
// that finish reads through save are gone.
LabelEditor::~LabelEditor()
{
    // Gone while open: saved and closed as by any other way.
    if (isOpen())
        hide();
}

// Carries only the three typed texts, not the gift's id or its other values, so it serves for
// comparing and for linkURL but must not be stored as it stands.
WishItem LabelEditor::draft() const
{
    WishItem item;
    item.title = m_title->text();
    item.price = m_price->text();
    item.link = m_link->text();
    return item;
}

void LabelEditor::save()
{
    const WishItem *current = m_store ? findGift(m_store->list(), m_giftId) : nullptr;
    if (!current)
        return;
    const WishItem typed = draft();
    // Return followed by closing calls save twice; the second call finds equal texts and stops
    // here, so no empty undo step is added.
    if (current->title == typed.title && current->price == typed.price && current->link == typed.link)
        return;
    // Starting from the gift as the list holds it now keeps changes made elsewhere while the
    // editor was open, outside the three texts.
    WishItem item = *current;
    item.title = typed.title;
    item.price = typed.price;
    item.link = typed.link;
    m_store->update(item, QStringLiteral("Modifier l'étiquette"), ListStore::Stacking::inPlace);
}

void LabelEditor::followLink()
{
    m_open->setVisible(draft().linkURL().has_value());
}

void LabelEditor::openLink()
{
    // The address is worked out again from the current text by the same rule that shows the
    // button, and an empty opener is skipped.
    if (const std::optional<QUrl> url = draft().linkURL(); url && m_openUrl)
        m_openUrl(*url);
}

void LabelEditor::remove()
{
    // After the removal save would no longer find the gift, and the typed texts would be lost to
    // an undo.
    close(); // saves what was typed first
    if (m_store)
        m_store->crumpleThenRemove({m_giftId}, QStringLiteral("Retirer de la liste"));
}

void LabelEditor::finish()
{
    save();
    if (m_journal)
        m_journal(QStringLiteral("étiquette fermée"));
}
