#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QLabel;
class QWidget;

// Pieces shared by the popovers' contents: fonts, symbol icons, headers and captions.
namespace PopoverKit {

QFont headlineFont();
// Small controls and their labels.
QFont smallFont();
// Field captions, over the controls they name.
QFont captionFont();

// The font with the colour emoji face behind it, for texts that end in an emoji.
QFont withEmoji(QFont font);

// A system symbol (SymbolBook name) filled in colour on a px × px icon.
QIcon symbolIcon(const QString &symbol, const QColor &colour, int px, int weight = QFont::DemiBold);

// The popover's title: the symbol before the text, both in colour, in the headline font.
QWidget *header(const QString &text, const QString &symbol, const QColor &colour);

// Secondary plain text naming a control.
QLabel *caption(const QString &text);

} // namespace PopoverKit
