/*
 * Checks the sheet's texts: the header with title, greeting and message, the signature with its
 * heart, and the hint on an empty sheet. Tests lay out a block at a scale s and compare its
 * rectangles with design numbers times s, on a sheet 600 wide at scale 1. Some then paint the
 * layout through Renders::render and read or count pixels. They share the text constants; the test
 * that installs a translation must put back the application's state before it ends.
 */
#include "Drawing/EmptyHint.h"
#include "Drawing/SheetHeader.h"
#include "Drawing/Signature.h"
#include "Renders.h"
#include "Support/Langue.h"

#include <QLocale>
#include <QSettings>
#include <QCoreApplication>
#include <QPainter>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString title = QStringLiteral("Ma liste pour le Père Noël");
const QString french = QStringLiteral("Cher Père Noël,");
const QString hebrew = QStringLiteral("שלום סבא חג המולד");
const QString arabic = QStringLiteral("أتمنى لك عيدا سعيدا");
// Five hard line breaks' worth of text, two lines more than a message may show.
const QString fiveLines = QStringLiteral("un\ndeux\ntrois\nquatre\ncinq");

} // namespace

TEST(SheetHeader, GeometryAtBothScales)
{
    for (double s : {1.0, 0.5}) {
        SCOPED_TRACE(s);
        const SheetHeader::Layout h = SheetHeader::layout(title, french, QStringLiteral("Voici ma liste."), s);
        EXPECT_DOUBLE_EQ(h.frame.left(), 0);
        EXPECT_DOUBLE_EQ(h.frame.width(), 600 * s);
        EXPECT_DOUBLE_EQ(h.titleRect.top(), 26 * s);
        // Centred on the 600-wide sheet; a width of 530 at most leaves 35 free on each side.
        EXPECT_NEAR(h.titleRect.center().x(), 300 * s, 1e-9);
        EXPECT_LE(h.titleRect.width(), 530 * s);
        EXPECT_GT(h.titleRect.height(), 20 * s);
        EXPECT_NEAR(h.block.top(), h.titleRect.bottom() + 12 * s, 1e-9);
        EXPECT_DOUBLE_EQ(h.block.left(), 96 * s);
        EXPECT_DOUBLE_EQ(h.block.right(), 556 * s);
        // The rows are optional, so the test stops here rather than measure one that is absent.
        ASSERT_TRUE(h.greeting && h.message);
        EXPECT_DOUBLE_EQ(h.greetingRect.left(), 96 * s);
        EXPECT_DOUBLE_EQ(h.messageRect.left(), 96 * s);
        EXPECT_NEAR(h.greetingRect.top(), h.block.top(), 1e-9);
        // From top to bottom: title at 26, a gap of 12, greeting, a gap of 3, message. The frame
        // ends with the last row, without padding below.
        EXPECT_NEAR(h.messageRect.top(), h.greetingRect.bottom() + 3 * s, 1e-9);
        EXPECT_NEAR(h.frame.bottom(), h.messageRect.bottom(), 1e-9);
    }
    // Unhinted, with design metrics: the half-scale header is the full one halved, within the
    // rounding of the font engine's line metrics.
    const SheetHeader::Layout one = SheetHeader::layout(title, french, fiveLines, 1);
    const SheetHeader::Layout half = SheetHeader::layout(title, french, fiveLines, 0.5);
    // The tolerance is 2 % of the full-size value, hence 4 % of the halved one.
    EXPECT_NEAR(half.titleRect.width(), one.titleRect.width() / 2, 0.02 * one.titleRect.width());
    EXPECT_NEAR(half.greetingRect.width(), one.greetingRect.width() / 2, 0.02 * one.greetingRect.width());
    EXPECT_NEAR(half.frame.height(), one.frame.height() / 2, 0.02 * one.frame.height());
    // The same line count shows that wrapping does not change with the scale.
    EXPECT_EQ(half.message->lines, one.message->lines);
}

TEST(SheetHeader, BlockDirectionFollowsTheFirstLetter)
{
    // The greeting is searched for a letter first, then the message. "2025 !" has digits and signs
    // but no letter, so the Hebrew message decides; with no letter in either, the block runs left
    // to right.
    struct Case {
        QString greeting, message;
        bool rightToLeft;
    } cases[] = {
        {french, arabic, false}, {"", arabic, true},  {hebrew, french, true},
        {"2025 !", hebrew, true}, {"", "", false},   {"  ", french, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.greeting + "|" + c.message).toStdString());
        const SheetHeader::Layout h = SheetHeader::layout(title, c.greeting, c.message, 1);
        EXPECT_EQ(h.rightToLeft, c.rightToLeft);
        // Rows without a block are skipped. The others touch the edge their block starts from: 556
        // when it runs right to left, 96 otherwise.
        for (const auto &[block, rect] : {std::pair{h.greeting, h.greetingRect}, std::pair{h.message, h.messageRect}}) {
            if (!block)
                continue;
            if (c.rightToLeft)
                EXPECT_DOUBLE_EQ(rect.right(), 556);
            else
                EXPECT_DOUBLE_EQ(rect.left(), 96);
        }
    }
    // Each row keeps its own direction: a French message under a Hebrew greeting runs left to right.
    const SheetHeader::Layout mixed = SheetHeader::layout(title, hebrew, french, 1);
    EXPECT_EQ(mixed.greeting->layout->textOption().textDirection(), Qt::RightToLeft);
    EXPECT_EQ(mixed.message->layout->textOption().textDirection(), Qt::LeftToRight);
}

TEST(SheetHeader, MessageStopsAtThreeLinesGreetingNever)
{
    const SheetHeader::Layout h = SheetHeader::layout(QString(), fiveLines, fiveLines, 1);
    ASSERT_TRUE(h.greeting && h.message);
    EXPECT_EQ(h.greeting->lines, 5);
    EXPECT_EQ(h.message->lines, 3);
    EXPECT_TRUE(h.message->shown.endsWith(QChar(0x2026))) << h.message->shown.toStdString();
    const QChar separator(QChar::LineSeparator);
    // Line breaks come back as Unicode line separators, and the ellipsis joins the third line
    // directly, without a space.
    EXPECT_EQ(h.message->shown, QStringLiteral("un") + separator + "deux" + separator + "trois" + QChar(0x2026));
    // A long line without breaks wraps in the column, then stops the same way.
    const QString words = QStringLiteral("Je voudrais ").repeated(60);
    const SheetHeader::Layout wrapped = SheetHeader::layout(QString(), QString(), words, 1);
    EXPECT_EQ(wrapped.message->lines, 3);
    // The column is 556 − 96 = 460 wide; the small excess allows for rounding.
    EXPECT_LE(wrapped.message->size.width(), 460 + 1e-6);
    // An empty title takes no room; empty texts drop their rows.
    const SheetHeader::Layout bare = SheetHeader::layout(QString(), QString(), QString(), 1);
    EXPECT_TRUE(bare.title.letters.empty());
    EXPECT_FALSE(bare.greeting || bare.message);
    // The title's top margin of 26 and the gap of 12 under it remain, even with no text at all.
    EXPECT_DOUBLE_EQ(bare.frame.height(), 26 + 12);
}

TEST(SheetHeader, BlockFadesWithItsOpacity)
{
    const SheetHeader::Layout h = SheetHeader::layout(QString(), QStringLiteral("MMMMMM"), QString(), 1);
    // Counts nearly opaque pixels. The title is empty, so all the ink comes from the greeting and
    // the last argument alone decides whether it shows.
    auto inkOf = [&](double opacity) {
        const QImage image = Renders::render(QSizeF(600, 120), 1, [&](QPainter &p) {
            SheetHeader::paint(p, h, Qt::black, TitlePainter::resting, opacity);
        });
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += image.pixelColor(x, y).alpha() > 200 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(inkOf(1), 50);
    EXPECT_EQ(inkOf(0), 0);
}

TEST(Signature, EmptyIsNothingBlankIsDrawn)
{
    EXPECT_TRUE(Signature::layout(QString(), 1).rect.isNull());
    EXPECT_FALSE(Signature::layout(QString(), 1).text.has_value());
    struct Case {
        QString text;
        double s;
    } cases[] = {{" ", 1}, {"Léa", 1}, {"Léa", 0.5}, {"Léa, Tom, Zoé et le petit Gaspard qui a trois ans", 1}};
    // The right end is held at 562, and the text sits 6 to the left of the heart on a common
    // middle line. Longer names therefore grow leftwards: a signature wider than 300 starts before
    // 562 − 300 = 262.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Signature::Layout sig = Signature::layout(c.text, c.s);
        ASSERT_FALSE(sig.rect.isNull());
        EXPECT_NEAR(sig.rect.right(), 562 * c.s, 1e-9);
        EXPECT_NEAR(sig.rect.top(), 788 * c.s, 1e-9);
        EXPECT_NEAR(sig.heartRect.left(), sig.textRect.right() + 6 * c.s, 1e-9);
        // At scale 1 this accepts heights from 9.8 to 14: a glyph fills a part of its em that
        // depends on the font.
        EXPECT_NEAR(sig.heartRect.height(), 14 * c.s * 0.85, 14 * c.s * 0.15); // the glyph in its em
        EXPECT_NEAR(sig.textRect.center().y(), sig.heartRect.center().y(), 1e-9);
    }
    // Wider than 300 s: it overflows to the left.
    EXPECT_LT(Signature::layout(cases[3].text, 1).rect.left(), 262);
    // The blank signature still shows its red heart.
    const Signature::Layout blank = Signature::layout(QStringLiteral(" "), 1);
    // The image is the whole sheet at one pixel per point, so layout coordinates serve as pixel
    // positions.
    const QImage image = Renders::render(QSizeF(600, 848), 1, [&](QPainter &p) {
        Signature::paint(p, blank, Qt::black);
    });
    const QColor heart = Renders::at(image, blank.heartRect.center().x(), blank.heartRect.center().y());
    EXPECT_GT(heart.red(), 150);
    EXPECT_LT(heart.green(), 60);
}

TEST(EmptyHint, BoxRowsAndShownTexts)
{
    // Installing the table may set the default locale; the other tests keep theirs.
    const struct KeptLocale {
        // Holds the default locale from before the installation. The destructor puts it back
        // however the test ends, and runs after the table's, which is declared later.
        QLocale locale;
        ~KeptLocale() { QLocale::setDefault(locale); }
    } formats{};
    // The pointer is owned here and may be null, hence the check before the removal below.
    std::unique_ptr<QTranslator> table(Langue::installerTraduction(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"), QStringLiteral("Hollyquill"))));
    for (double s : {1.0, 0.5}) {
        SCOPED_TRACE(s);
        const EmptyHint::Layout hint = EmptyHint::layout(s);
        // The box runs from 110 to 550 and from 270 to 690, so its middle is (330, 480), the point
        // the rows are centred on.
        EXPECT_EQ(hint.box, QRectF(110 * s, 270 * s, 440 * s, 420 * s));
        // The border runs one unit inside the box at scale 1, so its stroke stays within it.
        EXPECT_EQ(EmptyHint::border(hint).boundingRect(), hint.box.adjusted(s, s, -s, -s));
        for (const QRectF &row : {hint.scissorsRect, hint.firstRect, hint.secondRect}) {
            EXPECT_NEAR(row.center().x(), 330 * s, 1e-9);
            EXPECT_GE(row.left(), hint.box.left() + 30 * s - 1e-9);
        }
        EXPECT_NEAR(hint.firstRect.top(), hint.scissorsRect.bottom() + 12 * s, 1e-9);
        EXPECT_NEAR(hint.secondRect.top(), hint.firstRect.bottom() + 12 * s, 1e-9);
        // The three rows are centred as one group, from the top of the scissors to the bottom of
        // the second text.
        EXPECT_NEAR((hint.scissorsRect.top() + hint.secondRect.bottom()) / 2, 480 * s, 1e-9);
        EXPECT_EQ(hint.second.lines, 2);
        EXPECT_EQ(hint.direction, Qt::LeftToRight);
    }
    // The macOS key is shown in its Linux form; the key itself stays the French text.
    const QString shown = EmptyHint::layout(1).second.shown;
    EXPECT_TRUE(shown.contains(QStringLiteral("Ctrl+V"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QChar(0x2026)));
    EXPECT_TRUE(EmptyHint::secondLineKey().contains(QStringLiteral("⌘V")));
    // Taken out before the unique_ptr deletes it, so the tests that follow run without this table.
    if (table)
        QCoreApplication::removeTranslator(table.get());
}

TEST(EmptyHint, DashedBorderAndFaintInk)
{
    const EmptyHint::Layout hint = EmptyHint::layout(1);
    const QImage image = Renders::render(QSizeF(600, 848), 1, [&](QPainter &p) {
        EmptyHint::paint(p, hint, Qt::black);
    });
    // Along the top side: dashes of 9 and gaps of 7, at 0.22 of the ink.
    int drawn = 0, skipped = 0, strongest = 0;
    // The box spans 110 to 550; starting at 160 and stopping at 500 keeps clear of its corners.
    // The 340 columns hold about 21 periods of 16, enough for the share of dashes to come near 9 /
    // 16.
    for (int x = 160; x < 500; ++x) {
        // Row 271 is the box's top at 270 plus the border's inset of 1.
        const int alpha = image.pixelColor(x, 271).alpha();
        strongest = std::max(strongest, alpha);
        (alpha > 20 ? drawn : skipped) += 1;
    }
    EXPECT_NEAR(double(drawn) / (drawn + skipped), 9.0 / 16, 0.08);
    // 0.22 × 255 is 56. The strongest pixel is taken because those at the ends of a dash are only
    // partly covered.
    EXPECT_NEAR(strongest, 0.22 * 255, 6);
    // Nothing outside the box.
    EXPECT_EQ(image.pixelColor(105, 480).alpha(), 0);
}

TEST(SheetHeader, RightToLeftLinesEndOnTheRightEdge)
{
    // An Arabic message: its short last line sits on the block's right edge, not its left.
    const QString message = QStringLiteral("أتمنى لك عيدا سعيدا. هذه قائمتي الصغيرة\nشكرا");
    const SheetHeader::Layout h = SheetHeader::layout(QString(), QString(), message, 1);
    ASSERT_TRUE(h.message);
    ASSERT_GE(h.message->lines, 2);
    const QTextLine last = h.message->layout->lineAt(h.message->lines - 1);
    // The last line must fill less than half the block; a longer one could reach the left strip
    // even when it is aligned to the right.
    ASSERT_LT(last.naturalTextWidth(), h.messageRect.width() / 2);
    const QImage image = Renders::render(QSizeF(600, 200), 2, [&](QPainter &p) {
        SheetHeader::paint(p, h, Qt::black);
    });
    const double top = h.messageRect.bottom() - last.height();
    // Counts samples with more than half the full alpha in the last line's band. Steps of half a
    // point at ratio 2 visit each pixel once.
    auto ink = [&](double left, double right) {
        int count = 0;
        for (double y = top; y < h.messageRect.bottom(); y += 0.5)
            for (double x = left; x < right; x += 0.5)
                count += Renders::at(image, x, y).alpha() > 128 ? 1 : 0;
        return count;
    };
    const QRectF r = h.messageRect;
    // Both strips are 40 points wide, one at each end of the block: the short word must mark the
    // right one and leave the left one blank.
    EXPECT_GT(ink(r.right() - 40, r.right()), 10);
    EXPECT_EQ(ink(r.left(), r.left() + 40), 0);
}
