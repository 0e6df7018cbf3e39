/*
 * Checks where RansomTitle::layout puts each letter of a title, and the size it reports for the
 * whole. The text measurer is passed in as a function, so the tests supply simple arithmetic
 * instead of real fonts and can state exact gaps and edges. Letters come back in reading order
 * whatever their place on the sheet, and the helpers rely on that to pick out words by index.
 */
#include "Drawing/RansomTitle.h"
#include "TitleTestPrinters.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

namespace {

using RansomTitle::Layout;
using RansomTitle::PlacedLetter;

// Counts grapheme clusters, not UTF-16 units, so an e followed by a combining accent is one
// character. The finder starts at 0 and each call moves to the end of the next cluster, returning
// -1 once the text is used up; an empty text gives 0.
int characters(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// A stand-in for font metrics: half the size wide per character, the size high.
QSizeF measure(const QString &text, const QString &, double px)
{
    // The size grows in proportion to px and ignores the font, so halving the scale halves every
    // measured width and height: one character at 30 px is 15 by 30, at 15 px it is 7.5 by 15.
    return {0.5 * px * characters(text), px};
}

QStringList textsOf(const Layout &layout)
{
    QStringList texts;
    for (const PlacedLetter &placed : layout.letters)
        texts << placed.letter.text;
    return texts;
}

// Letters of one word, in reading order, from a layout in reading order.
std::vector<PlacedLetter> lettersOf(const Layout &layout, int from, int count)
{
    // There is no bounds check: from + count must not pass the end of the letters, so callers
    // assert the letter count first.
    return {layout.letters.begin() + from, layout.letters.begin() + from + count};
}

} // namespace

TEST(RansomTitleLayout, OneLetterTakesItsPaddedTextSize)
{
    struct Asked {
        QString text, font;
        double px;
    };
    // Every call the layout makes to the measurer, to show that one letter is measured once, at
    // its final pixel size.
    std::vector<Asked> asked;
    const auto recording = [&asked](const QString &text, const QString &font, double px) {
        asked.push_back({text, font, px});
        return QSizeF(20, 30);
    };
    for (const double s : {1.0, 0.5}) {
        SCOPED_TRACE(s);
        // Without this the second scale would still hold the first one's call and fail the count
        // of one.
        asked.clear();
        const Layout layout = RansomTitle::layout(QStringLiteral("A"), s, 530 * s, recording);
        // The seed of "A" in first place: 13 for position 0, plus its code 65 times the
        // multiplier.
        const RansomStyle style = RansomStyle::make(13 + 65ull * 2654435761ull);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, QStringLiteral("A"));
        EXPECT_EQ(asked[0].font, QStringLiteral("AmericanTypewriter-Bold"));
        EXPECT_DOUBLE_EQ(asked[0].px, style.size * s);
        ASSERT_EQ(layout.letters.size(), 1u);
        // The measurer answers 20 by 30 at either scale, so only the paddings shrink with s. For
        // this style the frame is about 28.33 by 31.78 at scale 1 and 24.17 by 30.89 at 0.5.
        const QRectF expected(0, 0, 20 + 2 * style.paddingH * s,
                              30 + (style.paddingTop + style.paddingBottom) * s);
        EXPECT_EQ(layout.letters[0].frame, expected);
        EXPECT_EQ(layout.letters[0].style, style);
        EXPECT_EQ(layout.size, expected.size());
    }
}

TEST(RansomTitleLayout, HalfScaleIsHalfTheTitle)
{
    const QString title = QStringLiteral("Ma liste pour le Père Noël, s'il te plaît");
    const Layout full = RansomTitle::layout(title, 1, 530, measure);
    // The available width is halved along with the scale; otherwise the lines could break
    // elsewhere and the frames would no longer correspond.
    const Layout half = RansomTitle::layout(title, 0.5, 265, measure);
    ASSERT_EQ(full.letters.size(), half.letters.size());
    EXPECT_GT(full.size.height(), 60); // more than one line
    EXPECT_NEAR(half.size.width(), full.size.width() / 2, 1e-9);
    EXPECT_NEAR(half.size.height(), full.size.height() / 2, 1e-9);
    for (std::size_t k = 0; k < full.letters.size(); ++k) {
        EXPECT_NEAR(half.letters[k].frame.x(), full.letters[k].frame.x() / 2, 1e-9);
        EXPECT_NEAR(half.letters[k].frame.y(), full.letters[k].frame.y() / 2, 1e-9);
        EXPECT_NEAR(half.letters[k].frame.width(), full.letters[k].frame.width() / 2, 1e-9);
    }
    EXPECT_LE(full.size.width(), 530);
}

TEST(RansomTitleLayout, LettersOfAWordSitSideBySideCentredOnOneLine)
{
    const Layout layout = RansomTitle::layout(QStringLiteral("Noël 2025"), 1, 530, measure);
    ASSERT_EQ(layout.letters.size(), 8u);
    // The indices of each word's first letter: the space takes no place in the list, so "2025"
    // starts at 4.
    for (const int word : {0, 4}) {
        const std::vector<PlacedLetter> letters = lettersOf(layout, word, 4);
        for (std::size_t k = 1; k < letters.size(); ++k) {
            EXPECT_NEAR(letters[k].frame.left() - letters[k - 1].frame.right(), 1.5, 1e-9);
            // Letters differ in height, so it is their middles that line up, not their tops or
            // bottoms.
            EXPECT_NEAR(letters[k].frame.center().y(), letters[0].frame.center().y(), 1e-9);
        }
    }
    // Left to right: the second word 13 points right of the first.
    EXPECT_NEAR(layout.letters[4].frame.left() - layout.letters[3].frame.right(), 13, 1e-9);
    EXPECT_NEAR(layout.letters[0].frame.left(), 0, 1e-9);
    // The reported width is that of the line's letters and gaps, not the 530 offered.
    EXPECT_NEAR(layout.letters[7].frame.right(), layout.size.width(), 1e-9);
}

TEST(RansomTitleLayout, RightToLeftTitlesKeepNumbersInReadingOrder)
{
    // "חנוכה 2025": the Hebrew word on the right, its letters running leftwards; 2025 on the left,
    // still readable as 2025.
    const Layout layout = RansomTitle::layout(QStringLiteral("חנוכה 2025"), 1, 530, measure);
    ASSERT_EQ(layout.letters.size(), 9u);
    // Reading order puts the Hebrew word at indices 0 to 4 although it stands on the right.
    const std::vector<PlacedLetter> hebrew = lettersOf(layout, 0, 5);
    const std::vector<PlacedLetter> number = lettersOf(layout, 5, 4);
    for (std::size_t k = 1; k < hebrew.size(); ++k)
        EXPECT_LT(hebrew[k].frame.left(), hebrew[k - 1].frame.left());
    for (std::size_t k = 1; k < number.size(); ++k)
        EXPECT_GT(number[k].frame.left(), number[k - 1].frame.left());
    EXPECT_NEAR(hebrew[0].frame.right(), layout.size.width(), 1e-9);
    EXPECT_NEAR(number[0].frame.left(), 0, 1e-9);
    // The neighbours across the gap are the last letter of each word: the Hebrew word ends at its
    // left, the number at its right.
    EXPECT_NEAR(hebrew[4].frame.left() - number[3].frame.right(), 13, 1e-9);
}

TEST(RansomTitleLayout, AWordWiderThanTheLineSitsAloneCentred)
{
    const Layout layout = RansomTitle::layout(QStringLiteral("Joyeux Noël"), 1, 40, measure);
    ASSERT_EQ(layout.letters.size(), 10u);
    // The reported width stops at the width offered, even though the letters reach past it.
    EXPECT_DOUBLE_EQ(layout.size.width(), 40);
    const std::vector<PlacedLetter> first = lettersOf(layout, 0, 6);
    const std::vector<PlacedLetter> second = lettersOf(layout, 6, 4);
    EXPECT_NEAR((first.front().frame.left() + first.back().frame.right()) / 2, 20, 1e-9);
    EXPECT_NEAR((second.front().frame.left() + second.back().frame.right()) / 2, 20, 1e-9);
    // Centring an overlong word makes it stick out equally on both sides, so frames may have a
    // negative left edge.
    EXPECT_LT(first.front().frame.left(), 0);
    // The second line starts 9 points below the first line's tallest letter.
    double firstHeight = 0;
    // Starts above any real top, so that the first letter compared replaces it.
    double secondTop = 1e9;
    for (const PlacedLetter &placed : first)
        firstHeight = std::max(firstHeight, placed.frame.height());
    for (const PlacedLetter &placed : second)
        secondTop = std::min(secondTop, placed.frame.top());
    EXPECT_NEAR(secondTop, firstHeight + 9, 1e-9);
}

TEST(RansomTitleLayout, PlainTextAndNothing)
{
    // Tags are not interpreted: all eight characters come out as letters.
    const Layout markup = RansomTitle::layout(QStringLiteral("<b>x</b>"), 1, 530, measure);
    EXPECT_EQ(textsOf(markup), (QStringList{"<", "b", ">", "x", "<", "/", "b", ">"}));

    // A null title and one of blanks alone both give no letters and a size of zero by zero, not an
    // invalid size.
    for (const QString &blank : {QString(), QStringLiteral("  \n\t")}) {
        const Layout none = RansomTitle::layout(blank, 1, 530, measure);
        EXPECT_TRUE(none.letters.empty());
        EXPECT_EQ(none.size, QSizeF(0, 0));
    }

    // The same title always gives the same letters in the same places.
    EXPECT_EQ(RansomTitle::layout(QStringLiteral("Père Noël"), 1, 530, measure),
              RansomTitle::layout(QStringLiteral("Père Noël"), 1, 530, measure));
}

TEST(RansomTitleLayout, HugeTitlesAreCut)
{
    const Layout layout = RansomTitle::layout(QString(50000, QLatin1Char('x')), 1, 530, measure);
    EXPECT_EQ(int(layout.letters.size()), RansomTitle::maxDrawnCharacters);
    // Letter numbers start at 0, so the last one kept is one below the limit.
    EXPECT_EQ(layout.letters.back().letter.id, RansomTitle::maxDrawnCharacters - 1);
}
