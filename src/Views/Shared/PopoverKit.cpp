/*
 * Supplies the fonts, icons and small label widgets that popover contents are built from. The
 * fonts derive from the application's font at fixed pixel sizes, and header() combines the
 * headline font with a symbolIcon() sized to match it. The widgets come back without a parent, so
 * the caller has to put them in a layout or give them an owner.
 */
#include "Views/Shared/PopoverKit.h"

#include "Platform/SymbolBook.h"
#include "Views/Shared/Popover.h"

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace PopoverKit {

namespace {

QFont sized(qreal px, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // A pixel size rather than a point size, because header() reads pixelSize() back, which is -1
    // for a font sized in points.
    font.setPixelSize(qRound(px));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont headlineFont()
{
    return sized(13, QFont::Bold);
}

QFont smallFont()
{
    return sized(11, QFont::Normal);
}

QFont captionFont()
{
    return sized(10, QFont::Normal);
}

QFont withEmoji(QFont font)
{
    // The face the font resolves to first: an alias family would hand the spaces to the emoji face.
    font.setFamilies({QFontInfo(font).family(), QStringLiteral("Noto Color Emoji")});
    return font;
}

QIcon symbolIcon(const QString &symbol, const QColor &colour, int px, int weight)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Allocated in device pixels but painted in logical ones: at ratio 2 a 15 px icon gets 30 × 30
    // pixels, and the painter still works in a 15 × 15 square.
    QPixmap pixmap(QSize(px, px) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(px / 2.0, px / 2.0);
    painter.fillPath(SymbolBook::shared().path(symbol, px, weight), colour);
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

QWidget *header(const QString &text, const QString &symbol, const QColor &colour)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    const QFont font = headlineFont();
    auto *icon = new QLabel;
    // The icon is two pixels larger than the text: 13 + 2 = 15.
    icon->setPixmap(symbolIcon(symbol, colour, font.pixelSize() + 2).pixmap(font.pixelSize() + 2));
    auto *label = new QLabel(text);
    // Markup characters in the text are shown as they are.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette; // only this role is set: the rest comes from the popover
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(captionFont());
    QPalette palette;
    // Read from the popover's fixed palette, so the caption's grey does not depend on the
    // desktop's colours.
    palette.setColor(QPalette::WindowText, Popover::lightPalette().color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

} // namespace PopoverKit
