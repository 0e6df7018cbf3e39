/*
 * Builds the settings panel and keeps its controls equal to the list store and the preferences.
 * Edits and clicks go out to the store; its listChanged signal brings the list back to follow,
 * which updates the controls, so a paper tile changes its look only on that way back. Two guards
 * stop the loop: line fields send only what the user types, and the message box sends only text
 * that differs from the store's. The switches bypass the list and work on the preferences object
 * directly, when there is one.
 */
#include "Views/Popovers/SettingsPopover.h"

#include "Model/ListCoding.h"
#include "Support/Langue.h"
#include "Support/Theme.h"
#include "Views/Popovers/GrowingTextEdit.h"
#include "Views/Popovers/PaperTile.h"
#include "Views/Shared/PopoverKit.h"
#include "Views/Shared/SheetContext.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using Text = ListStore::ListText;
using Switch = Preferences::Switch;

constexpr int popoverWidth = 320;

QString textOf(const WishList &list, Text which)
{
    // There is no default case: signature leaves the switch for the last return, which therefore
    // also answers a value outside the enum.
    switch (which) {
    case Text::title: return list.title;
    case Text::greeting: return list.greeting;
    case Text::message: return list.message;
    case Text::signature: break;
    }
    return list.signature;
}

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette;
    // A plain frame line is drawn in the WindowText colour, here black at 40 of 255, about 16 %
    // opacity.
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0, 40));
    line->setPalette(palette);
    return line;
}

// A field's caption over its control.
QWidget *captioned(const QString &caption, QWidget *control)
{
    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(PopoverKit::caption(caption));
    stack->addWidget(control);
    return box;
}

// Replaces the text unless it is the same, keeping the cursor where it was in a field being edited.
void showText(QLineEdit *field, const QString &text)
{
    // Typing comes back here through the store with the text the field already holds. Returning
    // early leaves the cursor, selection and undo history alone, all of which setText would reset.
    if (field->text() == text)
        return;
    if (!field->hasFocus()) {
        field->setText(text);
        return;
    }
    const int cursor = field->cursorPosition();
    field->setText(text);
    // setText puts the cursor at the end, so it is set back, held to the new length: from position
    // 10, with a new text of 4 characters, it lands at 4.
    field->setCursorPosition(std::min(cursor, int(text.size())));
}

// A list file holding a longer text is refused: what goes past the limit is taken off the end.
void keepWithinLimit(QPlainTextEdit *field)
{
    const int most = int(ListCoding::Limits::textLength);
    // The document counts a closing paragraph separator on top of the text, hence the minus one; a
    // text of exactly the limit stays whole.
    if (field->document()->characterCount() - 1 <= most)
        return;
    QTextCursor excess(field->document());
    excess.setPosition(most);
    excess.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // The removal changes the document, so textChanged fires again inside the handler that called
    // this; the inner run finds the text within the limit, which ends the recursion.
    excess.removeSelectedText();
}

} // namespace

// Builds the rows from top to bottom, then fills them from the store. The fill has to come after
// the rows, since follow dereferences m_message, which textField creates. Rows are made without a
// parent; the layout they are added to hands them to the content widget.
SettingsPopover::SettingsPopover(SheetContext &context, std::function<void()> onNewList, QWidget *parent)
    : Popover(parent), m_context(context)
{
    auto *content = new QWidget;
    content->setFixedWidth(popoverWidth);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    const QColor red = Color::festiveRed.toQColor();
    stack->addWidget(PopoverKit::header(Langue::texteEntier(QStringLiteral("Ma feuille")),
                                          QStringLiteral("paintbrush.pointed.fill"), red));
    stack->addWidget(textField(Text::title, QStringLiteral("Titre (en lettres de magazine)"), QStringLiteral("Hollyquill")));
    stack->addWidget(textField(Text::greeting, QStringLiteral("Pour commencer"), QStringLiteral("Cher Père Noël,")));
    stack->addWidget(textField(Text::message, QStringLiteral("Petit mot"), QStringLiteral("Cette année, j'ai été très sage…")));
    stack->addWidget(textField(Text::signature, QStringLiteral("Signature"), QStringLiteral("Plein de bisous !")));
    stack->addWidget(paperRow());
    stack->addWidget(separator());
    stack->addWidget(switches());
    stack->addWidget(separator());

    m_newList = new QPushButton(PopoverKit::symbolIcon(QStringLiteral("arrow.counterclockwise"), red, 12),
                                Langue::texteEntier(QStringLiteral("Commencer une nouvelle liste…")));
    m_newList->setFont(PopoverKit::smallFont());
    // In a dialog, Enter in a text field can press an auto-default button, which here would run
    // onNewList.
    m_newList->setAutoDefault(false);
    QPalette destructive;
    destructive.setColor(QPalette::ButtonText, red);
    m_newList->setPalette(destructive);
    // The callback moves into the connection, so the parameter must not be used after this. An
    // empty callback is checked for because calling it would throw.
    connect(m_newList, &QPushButton::clicked, this, [onNewList = std::move(onNewList)] {
        if (onNewList)
            onNewList();
    });
    stack->addWidget(m_newList, 0, Qt::AlignLeft);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);

    // With the popover as the connection's context, the store stops calling it once it is
    // destroyed. The first fill shows the tiles' look at once; later changes spring.
    connect(&m_context.store, &ListStore::listChanged, this, [this](const WishList &list) { follow(list, true); });
    follow(m_context.store.list(), false);
}

QWidget *SettingsPopover::textField(Text which, const QString &caption, const QString &placeholder)
{
    // The handlers below outlive this call, yet can capture store by reference: it names the
    // context's store, not a local object.
    ListStore &store = m_context.store;
    QWidget *control = nullptr;
    if (which == Text::message) {
        m_message = new GrowingTextEdit(2, 4);
        m_message->setPlaceholderText(Langue::texteEntier(placeholder));
        m_message->setFont(PopoverKit::smallFont());
        // Only the user's edits go to the store; what the store says is shown without echo.
        connect(m_message, &QPlainTextEdit::textChanged, this, [this, &store] {
            keepWithinLimit(m_message);
            if (m_message->toPlainText() != store.list().message)
                store.setText(Text::message, m_message->toPlainText());
        });
        control = m_message;
    } else {
        auto *line = new QLineEdit;
        line->setMaxLength(int(ListCoding::Limits::textLength)); // a list file holding more is refused
        line->setPlaceholderText(Langue::texteEntier(placeholder));
        line->setFont(PopoverKit::smallFont());
        connect(line, &QLineEdit::textEdited, this, [which, &store](const QString &text) { store.setText(which, text); });
        m_lines.insert(int(which), line);
        control = line;
    }
    return captioned(Langue::texte(caption), control);
}

QWidget *SettingsPopover::paperRow()
{
    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto *title = new QLabel(Langue::texteEntier(QStringLiteral("Papier")));
    title->setTextFormat(Qt::PlainText);
    QFont bold = PopoverKit::smallFont();
    bold.setPixelSize(12);
    bold.setBold(true);
    title->setFont(bold);
    stack->addWidget(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (const PaperStyle style : {PaperStyle::seyes, PaperStyle::kraft, PaperStyle::journal, PaperStyle::sapin}) {
        auto *tile = new PaperTile(style, m_context.clock);
        // A click only asks the store for the paper; the tile is marked when listChanged brings
        // the new list to follow.
        connect(tile, &PaperTile::clicked, this, [this, style] { m_context.store.setPaper(style); });
        m_tiles.insert(int(style), tile);
        row->addWidget(tile, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    stack->addLayout(row);
    return box;
}

QWidget *SettingsPopover::switches()
{
    auto *box = new QWidget;
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // Without preferences the boxes are still made, so switchButton finds them, but they stay
    // disabled, unchecked and unconnected.
    Preferences *preferences = m_context.preferences;
    const std::pair<Switch, QString> rows[] = {
        {Switch::snow, QStringLiteral("Neige qui tombe \u2744\uFE0F")},
        {Switch::sounds, QStringLiteral("Bruitages (ciseaux, papier…) \u2702\uFE0F")},
        {Switch::pinned, QStringLiteral("Toujours au premier plan 📌")},
    };
    for (const auto &[which, key] : rows) {
        auto *button = new QCheckBox(Langue::texteEntier(key));
        button->setFont(PopoverKit::withEmoji(PopoverKit::smallFont()));
        button->setEnabled(preferences != nullptr);
        if (preferences) {
            button->setChecked(preferences->value(which));
            // clicked comes from the user only, so showing a preference never writes it back.
            connect(button, &QCheckBox::clicked, preferences, [preferences, which = which](bool on) { preferences->set(which, on); });
        }
        m_switches.insert(int(which), button);
        stack->addWidget(button);
    }
    // These connections look the boxes up in the map, so they must come after the loop that fills
    // it.
    if (preferences) {
        connect(preferences, &Preferences::snowChanged, m_switches.value(int(Switch::snow)), &QCheckBox::setChecked);
        connect(preferences, &Preferences::soundsChanged, m_switches.value(int(Switch::sounds)), &QCheckBox::setChecked);
        connect(preferences, &Preferences::pinnedChanged, m_switches.value(int(Switch::pinned)), &QCheckBox::setChecked);
    }
    return box;
}

// Runs on every listChanged, whichever part of the list changed, so each control is compared first
// and left alone when it already matches.
void SettingsPopover::follow(const WishList &list, bool animated)
{
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
        showText(it.value(), textOf(list, Text(it.key())));
    if (m_message->toPlainText() != list.message && !m_message->hasFocus()) {
        m_message->setPlainText(list.message);
        m_message->moveCursor(QTextCursor::End);
    } else if (m_message->toPlainText() != list.message) {
        // setPlainText sends the cursor back to the start, and textCursor returns a copy, so the
        // moved cursor has to be handed back to the editor. Position 12 in a message that is now 5
        // long becomes 5; a selection is not restored.
        QTextCursor cursor = m_message->textCursor();
        const int position = cursor.position();
        m_message->setPlainText(list.message);
        cursor = m_message->textCursor();
        cursor.setPosition(std::min(position, int(list.message.size())));
        m_message->setTextCursor(cursor);
    }
    // Tiles whose state stays the same return early from setSelected, so a change from kraft to
    // sapin springs just those two.
    for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it)
        it.value()->setSelected(PaperStyle(it.key()) == list.paper, animated);
}

QLineEdit *SettingsPopover::lineField(ListStore::ListText which) const
{
    // Gives null for Text::message, whose box is kept in m_message and never enters this map.
    return m_lines.value(int(which));
}

QPlainTextEdit *SettingsPopover::messageField() const
{
    return m_message;
}

PaperTile *SettingsPopover::tile(PaperStyle style) const
{
    return m_tiles.value(int(style));
}

QCheckBox *SettingsPopover::switchButton(Preferences::Switch which) const
{
    return m_switches.value(int(which));
}
