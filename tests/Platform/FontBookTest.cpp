/*
 * Checks FontBook against the fonts installed on the machine: which face a name gets, its capitals
 * and stretch, its French letters, the fallback for unknown names, sizes on devices of different
 * resolution, and emoji. The expected table drives the tests of names and of French letters.
 * Results are mostly read through QFontInfo, QRawFont and glyph runs, which tell the font Qt
 * really matched and not the one requested, so a missing font makes the tests fail.
 */
#include "Platform/FontBook.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// One row pairs a requested name with what QFontInfo must report for it: "Impact" must give the
// family Bebas Neue in style Bold, upright.
struct Expected {
    const char *name;
    const char *family; // as installed (fc-list)
    const char *style;  // the installed face Qt picks
    bool italic;
};

// Every PostScript name the sheet asks for, and the face that must serve it.
const Expected expected[] = {
    {"Noteworthy-Bold", "Comic Neue", "Bold", false},
    {"Noteworthy-Light", "Comic Neue", "Light", false},
    {"BradleyHandITCTT-Bold", "Dancing Script", "Bold", false},
    {"Didot-Bold", "CMU Serif", "Bold", false},
    {"Futura-CondensedExtraBold", "League Spartan", "Black", false},
    {"Impact", "Bebas Neue", "Bold", false},
    {"AmericanTypewriter-Bold", "GNUTypewriter", "Standard", false},
    {"Georgia-Bold", "Charis SIL", "Bold", false},
    {"Rockwell-Bold", "Roboto Slab", "Bold", false},
    {"Copperplate-Bold", "Linux Biolinum O", "Bold", false},
    {"Chalkduster", "CabinSketch", "Bold", false},
    {"MarkerFelt-Wide", "Yusei Magic", "Regular", false},
    {"AvenirNext-Heavy", "Lato", "Heavy", false},
    {"Baskerville-BoldItalic", "Baskervald ADF Std", "Bold Italic", true},
    {"HelveticaNeue-CondensedBlack", "TeX Gyre Heros Cn", "Bold", false},
    {"CourierNewPS-BoldMT", "Liberation Mono", "Bold", false},
    {"Cochin-Bold", "Linux Libertine O", "Bold", false},
    {"BodoniSvtyTwoITCTT-Bold", "Old Standard TT", "Bold", false},
    {"Phosphate-Solid", "Yanone Kaffeesatz", "Bold", false},
    {"SnellRoundhand-Black", "Lobster Two", "Bold Italic", true},
};

// Each of these letters fits in one QChar, which lets the test below walk the string one QChar at
// a time.
const QString frenchLetters = QStringLiteral("àâçéèêëîïôöùûüÿœæÀÂÇÉÈÊËÎÏÔÖÙÛÜŸŒÆ");

// A paint device of the given logical resolution.
QImage deviceAt(int dpi)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    // QImage stores resolution in dots per metre, and an inch is 0.0254 m. 96 dpi becomes 3780
    // after rounding, which Qt turns back into 96.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

} // namespace

TEST(FontBook, EveryNameResolvesToItsInstalledFace)
{
    // Equal sizes here and the contains() check in the loop together show that the table and
    // names() hold the same names, so a name added to one only fails.
    EXPECT_EQ(FontBook::names().size(), std::size(expected));
    for (const Expected &row : expected) {
        SCOPED_TRACE(row.name);
        const QFont font = FontBook::font(QString::fromLatin1(row.name), 24);
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QString::fromUtf8(row.family));
        EXPECT_EQ(info.styleName(), QString::fromUtf8(row.style));
        EXPECT_EQ(info.italic(), row.italic);
        EXPECT_TRUE(FontBook::names().contains(QString::fromLatin1(row.name)));
    }
}

TEST(FontBook, CapitalisationAndStretchOfTheDisplayFaces)
{
    EXPECT_EQ(FontBook::font(QStringLiteral("Copperplate-Bold"), 20).capitalization(), QFont::SmallCaps);
    EXPECT_EQ(FontBook::font(QStringLiteral("Futura-CondensedExtraBold"), 20).stretch(),
              int(QFont::Condensed));
    // The condensed face is a synthetic one: the same word runs narrower than unstretched.
    QFont wide = FontBook::font(QStringLiteral("Futura-CondensedExtraBold"), 20);
    // Only the stretch differs between the two fonts, so the widths compare the same face at the
    // same size.
    wide.setStretch(QFont::Unstretched);
    const QString word = QStringLiteral("NOËL");
    // Condensed stands for 75 percent, so 0.85 leaves room for rounding and still fails if the
    // stretch has no effect.
    EXPECT_LT(QFontMetricsF(FontBook::font(QStringLiteral("Futura-CondensedExtraBold"), 20))
                  .horizontalAdvance(word),
              0.85 * QFontMetricsF(wide).horizontalAdvance(word));
    // An ordinary face keeps normal capitals, which shows that small caps are not applied to every
    // name.
    EXPECT_EQ(FontBook::font(QStringLiteral("Noteworthy-Bold"), 20).capitalization(), QFont::MixedCase);
}

TEST(FontBook, EveryFaceWritesFrench)
{
    for (const Expected &row : expected) {
        SCOPED_TRACE(row.name);
        // A raw font is one physical face without Qt's fallback fonts, so a letter missing from it
        // can't be hidden by another font.
        const QRawFont raw = QRawFont::fromFont(FontBook::font(QString::fromLatin1(row.name), 24));
        // Stops the test on a wrong face, since the letters of another family would prove nothing
        // about this one.
        ASSERT_EQ(raw.familyName(), QString::fromUtf8(row.family));
        for (const QChar letter : frenchLetters)
            EXPECT_TRUE(raw.supportsCharacter(letter)) << QString(letter).toStdString();
    }
}

TEST(FontBook, UnknownNamesFallBackToTheDefaultFamilyAtTheSameSize)
{
    const QString defaultFamily = QFontInfo(QFont()).family();
    // An unknown name, an empty one and a known one in lower case: the last shows that the lookup
    // is case-sensitive.
    for (const QString &name : {QStringLiteral("Nope-Bold"), QString(), QStringLiteral("noteworthy-bold")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(FontBook::face(name));
        const QFont font = FontBook::font(name, 22);
        EXPECT_EQ(QFontInfo(font).family(), defaultFamily);
        // Compared with a known name at the same size, so a fallback that kept the default font's
        // own size would fail.
        EXPECT_DOUBLE_EQ(font.pointSizeF(),
                         FontBook::font(QStringLiteral("Noteworthy-Bold"), 22).pointSizeF());
        EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    }
}

TEST(FontBook, SizesAreLogicalPixelsOfTheDevice)
{
    // The same pixel size measures the same on devices of any resolution, fractions kept.
    const QString word = QStringLiteral("Joyeux Noël");
    QImage reference = deviceAt(96);
    // The font and the metrics must get the same device: the point size is worked out for its
    // resolution, and the metrics turn it back into pixels with that same resolution.
    const QFont atReference = FontBook::font(QStringLiteral("Noteworthy-Light"), 15.5, &reference);
    const qreal width = QFontMetricsF(atReference, &reference).horizontalAdvance(word);
    // With a width of zero the comparisons below would pass without measuring anything.
    EXPECT_GT(width, 0);
    for (const int dpi : {72, 144, 300}) {
        SCOPED_TRACE(dpi);
        QImage device = deviceAt(dpi);
        const QFont font = FontBook::font(QStringLiteral("Noteworthy-Light"), 15.5, &device);
        // A point is 1/72 inch, so 15.5 pixels are 15.5 points at 72 dpi, 7.75 at 144 and 3.72 at
        // 300. Rounding to 16 pixels first would give 8 at 144.
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 15.5 * 72 / dpi);
        EXPECT_NEAR(QFontMetricsF(font, &device).horizontalAdvance(word), width, width * 1e-6);
        EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    }
    // Without a device: logical pixels of the screen, as Qt's device-less metrics measure.
    QImage screenLike = deviceAt(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    const QFont onScreen = FontBook::font(QStringLiteral("Noteworthy-Light"), 15.5, &screenLike);
    EXPECT_NEAR(
        QFontMetricsF(FontBook::font(QStringLiteral("Noteworthy-Light"), 15.5)).horizontalAdvance(word),
        QFontMetricsF(onScreen, &screenLike).horizontalAdvance(word), width * 1e-6);
}

TEST(FontBook, EmojiComeFromTheColourEmojiFace)
{
    // The empty name takes the fallback path, so emoji are checked for known and unknown names
    // alike.
    for (const QString &name : {QStringLiteral("Noteworthy-Bold"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        QTextLayout layout(QStringLiteral("Noël 🎅"), FontBook::font(name, 26));
        layout.beginLayout();
        // Glyph runs are read from laid-out lines, so without this line the list of faces would
        // stay empty.
        layout.createLine();
        layout.endLayout();
        QStringList faces;
        for (const QGlyphRun &run : layout.glyphRuns())
            faces << run.rawFont().familyName();
        EXPECT_TRUE(faces.contains(FontBook::emojiFamily())) << faces.join(", ").toStdString();
        // The emoji face must not displace the main one. If Comic Neue drew part of the text, the
        // font must still resolve to it; otherwise, as expected for the empty name, it must
        // resolve to the default family.
        EXPECT_EQ(QFontInfo(FontBook::font(name, 26)).family(), faces.contains(QStringLiteral("Comic Neue"))
                                                                    ? QStringLiteral("Comic Neue")
                                                                    : QFontInfo(QFont()).family());
    }
}
