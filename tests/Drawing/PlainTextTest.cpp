#include "Drawing/PlainText.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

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

} // namespace
