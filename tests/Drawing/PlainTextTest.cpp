#include "Drawing/ItemLabel.h"
#include "Drawing/PlainText.h"
#include "Platform/FontBook.h"
#include "Renders.h"

#include <QGuiApplication>
#include <QRawFont>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The line a character of the shown text falls on.
int lineOf(const PlainText::Block &block, int position)
{
    for (int i = 0; i < block.lines; ++i) {
        const QTextLine line = block.layout->lineAt(i);
        if (position >= line.textStart() && position < line.textStart() + line.textLength())
            return i;
    }
    return -1;
}

TEST(PlainText, FrenchHighPunctuationNeverStartsALine)
{
    const QString message = QStringLiteral("Cette année, j'ai été très sage ! Voici ce qui me ferait vraiment plaisir :");
    for (double width : {120.0, 180.0, 240.0, 300.0, 360.0, 420.0}) {
        const PlainText::Block block =
            PlainText::lay(message, {QStringLiteral("Noteworthy-Light"), 15.5, Qt::LeftToRight, false, width, 0});
        ASSERT_GT(block.lines, 0);
        for (const QChar mark : {u':', u'!'}) {
            const int at = int(block.shown.lastIndexOf(mark));
            ASSERT_GT(at, 0);
            EXPECT_EQ(lineOf(block, at), lineOf(block, at - 2)) << "width " << width << " mark " << char(mark.unicode());
        }
        EXPECT_EQ(block.shown.count(QChar(0x00A0)), 2) << "only the spaces before the marks are glued";
    }
}

// The right edge of the ink of block drawn from the origin, in points, to a quarter point.
double inkRight(const PlainText::Block &block)
{
    constexpr double ratio = 4;
    const QImage image = Renders::render(block.size + QSizeF(4, 4), ratio, [&](QPainter &painter) {
        PlainText::draw(painter, block, QPointF(2, 2), Qt::black);
    });
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = image.width() - 1; x > right; --x) {
            if (qAlpha(image.pixel(x, y)) > 40)
                right = x;
        }
    }
    return right / ratio;
}

// A price's thousands, and the other blanks, in faces that have no glyph of their own for them: the
// digits after the blank move right by its width, the face's own space standing in for the width of
// a no-break space.
TEST(PlainText, BlanksAFaceLacksKeepTheirWidth)
{
    struct Blank {
        char16_t c;
        double em;         // its width in ems, or 0: the face's own space's
        bool narrow = false; // never wider than the face's own space
    };
    const Blank blanks[] = {
        {0x00A0, 0},          // no-break space
        {0x202F, 0.25, true}, // narrow no-break space: a mid space
        {0x2009, 0.2},        // thin space
        {0x2003, 1},          // em space
    };
    for (const QString &font : {QStringLiteral("BradleyHandITCTT-Bold"), QStringLiteral("Noteworthy-Bold")}) {
        for (double s : {1.0, 2.0, 4.0}) {
            const double px = ItemLabel::priceSize * s;
            const double em = QRawFont::fromFont(FontBook::font(font, px)).pixelSize(); // as the face is drawn
            const auto price = [&](const QString &text) {
                // the caption's own price layout for the handwriting; the same style in the other face
                if (font == QStringLiteral("BradleyHandITCTT-Bold"))
                    return *ItemLabel::layout(QString(), text, s, 200 * s).price;
                return PlainText::lay(text, {font, px, Qt::LeftToRight, true});
            };
            const double one = inkRight(price(QStringLiteral("1 234,50")));
            const double space = inkRight(price(QStringLiteral("1  234,50"))) - one;
            ASSERT_GT(space, 0.1 * px) << font.toStdString();
            for (const Blank &blank : blanks) {
                const double width = blank.em == 0 ? space : blank.narrow ? std::min(space, blank.em * em) : blank.em * em;
                const double shown = inkRight(price(QStringLiteral("1") + QChar(blank.c) + QStringLiteral("234,50")));
                EXPECT_NEAR(shown - one, width - space, 0.5)
                    << font.toStdString() << " at " << px << " px, U+" << QString::number(blank.c, 16).toStdString();
            }
        }
    }
}

} // namespace

