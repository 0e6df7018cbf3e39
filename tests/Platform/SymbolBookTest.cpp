#include "Platform/SymbolBook.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// Every symbol the sheet, its tool bar, popovers, library, tutorial, stickers, share menu and status
// item ask for by name.
const char *const usedNames[] = {
    "scissors",
    "photo",
    "heart.fill",
    "star.fill",
    "snowflake",
    "tree.fill",
    "gift.fill",
    "bell.fill",
    "sparkles",
    "moon.stars.fill",
    "teddybear.fill",
    "circle.fill",
    "xmark",
    "arrow.triangle.2.circlepath",
    "safari",
    "trash",
    "paintbrush.pointed.fill",
    "arrow.counterclockwise",
    "square.stack.fill",
    "plus",
    "wand.and.stars",
    "paperplane.fill",
    "arrow.down.to.line",
    "pin",
    "pin.fill",
    "hand.draw.fill",
    "paintpalette.fill",
    "doc.on.doc",
    "doc.richtext",
};

// The share of a 64 × 64 image covered by the outline filled at its centre.
double ink(const QPainterPath &outline)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline.translated(32, 32), Qt::black);
    painter.end();
    double covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) / 255.0;
    }
    return covered / (image.width() * image.height());
}

} // namespace

TEST(SymbolBook, EveryUsedNameGivesAnOutlineInsideItsEmSquare)
{
    const SymbolBook &book = SymbolBook::shared();
    for (const char *name : usedNames) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SymbolBook::names().contains(QString::fromLatin1(name)));
        const QPainterPath small = book.path(QString::fromLatin1(name), 24);
        ASSERT_FALSE(small.isEmpty());
        const QRectF bounds = small.boundingRect();
        EXPECT_TRUE(QRectF(-12.01, -12.01, 24.02, 24.02).contains(bounds));
        // The content fills most of the square, as a font glyph of that size does.
        EXPECT_GT(std::max(bounds.width(), bounds.height()), 12);
        const QRectF doubled = book.path(QString::fromLatin1(name), 48).boundingRect();
        EXPECT_NEAR(doubled.width(), 2 * bounds.width(), 1e-6);
        EXPECT_NEAR(doubled.center().y(), 2 * bounds.center().y(), 1e-6);
    }
}

TEST(SymbolBook, CodePointsAreInTheInstalledFont)
{
    const QRawFont font = SymbolBook::materialIcons();
    ASSERT_TRUE(font.isValid());
    int glyphs = 0;
    for (const char *name : usedNames) {
        SCOPED_TRACE(name);
        if (const std::optional<char32_t> code = SymbolBook::codePoint(QString::fromLatin1(name))) {
            EXPECT_TRUE(font.supportsCharacter(uint(*code)));
            ++glyphs;
        }
    }
    EXPECT_GE(glyphs, 25);
    // Our own drawings: the font has nothing like them.
    for (const char *own : {"gift.fill", "moon.stars.fill", "teddybear.fill"})
        EXPECT_FALSE(SymbolBook::codePoint(QString::fromLatin1(own))) << own;
}

TEST(SymbolBook, UnknownNamesGiveNothing)
{
    for (const QString &name :
         {QString(), QStringLiteral("nope"), QStringLiteral("Heart.fill"), QStringLiteral("heart")})
        EXPECT_TRUE(SymbolBook::shared().path(name, 20).isEmpty()) << name.toStdString();
    EXPECT_FALSE(SymbolBook::codePoint(QStringLiteral("nope")));
}

TEST(SymbolBook, AMissingGlyphFallsBackToADisc)
{
    // Without the icon font, and with a font that lacks the icons' code points.
    const QRawFont plain = QRawFont::fromFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    ASSERT_TRUE(plain.isValid());
    for (const QRawFont &font : {QRawFont(), plain}) {
        const SymbolBook book(font);
        const QPainterPath heart = book.path(QStringLiteral("heart.fill"), 24);
        ASSERT_FALSE(heart.isEmpty());
        EXPECT_NEAR(heart.boundingRect().width(), 20, 1e-6);
        EXPECT_NEAR(heart.boundingRect().center().x(), 0, 1e-6);
        EXPECT_TRUE(heart.contains(QPointF(0, 0)));
        // Drawings of our own do not need the font.
        EXPECT_EQ(book.path(QStringLiteral("teddybear.fill"), 24).boundingRect(),
                  SymbolBook::shared().path(QStringLiteral("teddybear.fill"), 24).boundingRect());
        EXPECT_TRUE(book.path(QStringLiteral("nope"), 24).isEmpty());
    }
}

TEST(SymbolBook, WeightThickensEverySymbol)
{
    const SymbolBook &book = SymbolBook::shared();
    for (const char *name : usedNames) {
        SCOPED_TRACE(name);
        const QString symbol = QString::fromLatin1(name);
        const double light = ink(book.path(symbol, 48, QFont::Light));
        const double regular = ink(book.path(symbol, 48, QFont::Normal));
        const double black = ink(book.path(symbol, 48, QFont::Black));
        EXPECT_LT(light, regular);
        EXPECT_LT(regular, black);
        EXPECT_LT(black, 1.2 * regular + 0.05);
    }
}

// The box of a symbol is known without making its outline at that weight: it holds the outline at every
// weight and size, and is no more than a hair larger from the regular weight up (a lighter outline may
// lie further within).
TEST(SymbolBook, BoundsHoldTheOutlineAtEveryWeight)
{
    const SymbolBook &book = SymbolBook::shared();
    for (const char *name : usedNames) {
        for (const int weight : {int(QFont::Light), int(QFont::Normal), int(QFont::Bold), int(QFont::Black)}) {
            for (const double px : {11.0, 48.0}) {
                SCOPED_TRACE(std::string(name) + " " + std::to_string(weight) + " " + std::to_string(px));
                const QString symbol = QString::fromLatin1(name);
                const QRectF outline = book.path(symbol, px, weight).boundingRect();
                const QRectF box = book.bounds(symbol, px, weight);
                const double hair = 0.01 * px;
                EXPECT_TRUE(box.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(outline));
                if (weight < QFont::Normal)
                    continue;
                EXPECT_LE(outline.left() - box.left(), hair);
                EXPECT_LE(outline.top() - box.top(), hair);
                EXPECT_LE(box.right() - outline.right(), hair);
                EXPECT_LE(box.bottom() - outline.bottom(), hair);
            }
        }
    }
    EXPECT_TRUE(book.bounds(QStringLiteral("nope"), 20).isNull());
}

TEST(SymbolBook, TheOutlinedPinIsHollow)
{
    const SymbolBook &book = SymbolBook::shared();
    // The middle of the pin's head, a third of the way up the em square.
    const QPointF head(0, -8);
    for (const int weight : {int(QFont::Normal), int(QFont::DemiBold)}) {
        SCOPED_TRACE(weight);
        const QPainterPath filled = book.path(QStringLiteral("pin.fill"), 48, weight);
        const QPainterPath outlined = book.path(QStringLiteral("pin"), 48, weight);
        EXPECT_TRUE(filled.contains(head));
        EXPECT_FALSE(outlined.contains(head));
        EXPECT_LT(ink(outlined), 0.8 * ink(filled));
        EXPECT_GT(ink(outlined), 0.3 * ink(filled));
    }
}
