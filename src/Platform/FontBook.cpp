#include "Platform/FontBook.h"

#include <QGuiApplication>
#include <QFontInfo>
#include <QPaintDevice>
#include <QScreen>
#include <array>

namespace FontBook {

namespace {

struct Row {
    const char *name;
    Face face;
};

// Debian packages: fonts-comic-neue, fonts-dancingscript, fonts-cmu, fonts-league-spartan,
// fonts-bebas-neue, fonts-gnutypewriter, fonts-sil-charis, fonts-roboto-slab, fonts-linuxlibertine,
// fonts-cabinsketch, fonts-yusei-magic, fonts-lato, fonts-adf-baskervald, fonts-texgyre,
// fonts-liberation2, fonts-oldstandard, fonts-yanone-kaffeesatz, fonts-lobstertwo.
const std::array<Row, 20> &table()
{
    static const std::array<Row, 20> rows{{
        // the child's hand
        {"Noteworthy-Bold", {QStringLiteral("Comic Neue"), QFont::Bold}},
        {"Noteworthy-Light", {QStringLiteral("Comic Neue"), QFont::Light}},
        {"BradleyHandITCTT-Bold", {QStringLiteral("Dancing Script"), QFont::Bold}},
        // the magazine letters
        {"Didot-Bold", {QStringLiteral("CMU Serif"), QFont::Bold}},
        {"Futura-CondensedExtraBold",
         {QStringLiteral("League Spartan"), QFont::Black, false, QFont::MixedCase, QFont::Condensed}},
        {"Impact", {QStringLiteral("Bebas Neue"), QFont::Bold}},
        // Courier Prime's four files all declare one light weight: the one-weight typewriter instead.
        {"AmericanTypewriter-Bold", {QStringLiteral("GNUTypewriter"), QFont::Normal}},
        {"Georgia-Bold", {QStringLiteral("Charis SIL"), QFont::Bold}},
        {"Rockwell-Bold", {QStringLiteral("Roboto Slab"), QFont::Bold}},
        // Quattrocento comes in Regular only.
        {"Copperplate-Bold", {QStringLiteral("Linux Biolinum O"), QFont::Bold, false, QFont::SmallCaps}},
        {"Chalkduster", {QStringLiteral("CabinSketch"), QFont::Bold}},
        {"MarkerFelt-Wide", {QStringLiteral("Yusei Magic"), QFont::Normal}},
        {"AvenirNext-Heavy", {QStringLiteral("Lato"), QFont::ExtraBold}},
        {"Baskerville-BoldItalic", {QStringLiteral("Baskervald ADF Std"), QFont::Bold, true}},
        {"HelveticaNeue-CondensedBlack", {QStringLiteral("TeX Gyre Heros Cn"), QFont::Bold}},
        {"CourierNewPS-BoldMT", {QStringLiteral("Liberation Mono"), QFont::Bold}},
        {"Cochin-Bold", {QStringLiteral("Linux Libertine O"), QFont::Bold}},
        {"BodoniSvtyTwoITCTT-Bold", {QStringLiteral("Old Standard TT"), QFont::Bold}},
        {"Phosphate-Solid", {QStringLiteral("Yanone Kaffeesatz"), QFont::Bold}},
        {"SnellRoundhand-Black", {QStringLiteral("Lobster Two"), QFont::Bold, true}},
    }};
    return rows;
}

// Logical dots per inch of device, or the screen's as Qt's device-less metrics use.
qreal dotsPerInch(const QPaintDevice *device)
{
    if (device)
        return device->logicalDpiY();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96; // Qt's own value without a screen
}

} // namespace

std::optional<Face> face(const QString &postScriptName)
{
    for (const Row &row : table()) {
        if (postScriptName == QLatin1String(row.name))
            return row.face;
    }
    return std::nullopt;
}

QStringList names()
{
    QStringList all;
    for (const Row &row : table())
        all << QString::fromLatin1(row.name);
    return all;
}

QString emojiFamily()
{
    return QStringLiteral("Noto Color Emoji");
}

QFont font(const QString &postScriptName, qreal px, const QPaintDevice *device)
{
    QFont result;
    // Qt 6.4 does not fall back to a colour emoji face by itself: it comes second in every font.
    static const QString defaultFamily = QFontInfo(QFont()).family();
    result.setFamilies({defaultFamily, emojiFamily()});
    if (const std::optional<Face> found = face(postScriptName)) {
        result.setFamilies({found->family, emojiFamily()});
        result.setWeight(found->weight);
        result.setItalic(found->italic);
        result.setCapitalization(found->capitalization);
        result.setStretch(found->stretch);
    }
    result.setHintingPreference(QFont::PreferNoHinting);
    // Point sizes keep fractions, pixel sizes do not.
    result.setPointSizeF(px * 72.0 / dotsPerInch(device));
    return result;
}

std::optional<QFont> commaFont(const QString &postScriptName, qreal px, const QPaintDevice *device)
{
    // Dancing Script's comma is a dot with a hairline hook: at the sizes the sheet shows it reads as
    // a point, and it stays tiny in a large export. Lato's heavy comma keeps its tail; at 1.14 times
    // the size, the most that Lato's ascent and descent (0.805 and 0.195 em) take within Dancing
    // Script's line (0.92 and 0.28 em), so a line with a comma is no taller.
    if (postScriptName != QLatin1String("BradleyHandITCTT-Bold"))
        return std::nullopt;
    return font(QStringLiteral("AvenirNext-Heavy"), px * 1.14, device);
}

} // namespace FontBook
