#include "Drawing/GiftPainter.h"
#include "Drawing/ItemLabel.h"
#include "Drawing/TitlePainter.h"
#include "Model/Sheet.h"
#include "Renders.h"

#include <QPainter>
#include <QTextLine>

#include <cmath>

#include <gtest/gtest.h>

namespace {

WishItem gift(double width, double aspect, std::vector<Point> polygon, QString title, QString price)
{
    WishItem item;
    item.width = width;
    item.imageAspect = aspect;
    item.cutPolygon = std::move(polygon);
    item.title = std::move(title);
    item.price = std::move(price);
    return item;
}

// Dark pixels (the ink) inside rect, in points.
int inkIn(const QImage &image, const QRectF &rect)
{
    const double r = image.devicePixelRatio();
    int count = 0;
    for (int y = int(rect.top() * r); y < int(rect.bottom() * r); ++y) {
        for (int x = int(rect.left() * r); x < int(rect.right() * r); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.alpha() > 128 && c.lightness() < 90 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST(ItemLabel, EmptyStringsAreLeftOutBlanksAreText)
{
    struct Case {
        QString title, price;
        bool hasTitle, hasPrice;
    } cases[] = {
        {"", "", false, false},
        {"Vélo", "", true, false},
        {"", "49 €", false, true},
        {" ", " ", true, true},
        {"Vélo", "49 €", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(("[" + c.title + "|" + c.price + "]").toStdString());
        for (double s : {1.0, 0.5}) {
            const double width = 200 * s;
            const ItemLabel::Layout label = ItemLabel::layout(c.title, c.price, s, width);
            EXPECT_EQ(label.title.has_value(), c.hasTitle);
            EXPECT_EQ(label.price.has_value(), c.hasPrice);
            EXPECT_DOUBLE_EQ(label.size.width(), width);
            if (c.hasTitle) {
                EXPECT_DOUBLE_EQ(label.titleRect.top(), 0);
                EXPECT_NEAR(label.titleRect.center().x(), width / 2, 1e-9);
            }
            if (c.hasPrice) {
                // Margins of 7 s and s around the price; the stack's gap is s; centred.
                EXPECT_NEAR(label.priceBox.width(), label.price->size.width() + 14 * s, 1e-9);
                EXPECT_NEAR(label.priceBox.height(), label.price->size.height() + 2 * s, 1e-9);
                EXPECT_NEAR(label.priceBox.top(), c.hasTitle ? label.titleRect.bottom() + s : 0, 1e-9);
                EXPECT_NEAR(label.priceBox.center().x(), width / 2, 1e-9);
                EXPECT_NEAR(label.size.height(), label.priceBox.bottom(), 1e-9);
            } else {
                EXPECT_NEAR(label.size.height(), c.hasTitle ? label.titleRect.bottom() : 0, 1e-9);
            }
        }
    }
    EXPECT_DOUBLE_EQ(ItemLabel::ringWidth(1), 1.1);
    EXPECT_DOUBLE_EQ(ItemLabel::ringWidth(0.5), 0.7);
}

TEST(ItemLabel, LongTitleStopsAfterTwoLinesPriceNeverCut)
{
    const QString title = QStringLiteral("Un très grand château de princesse avec ses tours, son pont-levis, "
                                         "ses chevaliers et son dragon qui crache du feu");
    const QString price = QStringLiteral("1 234 567,89 € chez le marchand de jouets du coin");
    const ItemLabel::Layout label = ItemLabel::layout(title, price, 1, 130);
    ASSERT_TRUE(label.title && label.price);
    EXPECT_EQ(label.title->lines, 2);
    EXPECT_TRUE(label.title->shown.endsWith(QChar(0x2026))) << label.title->shown.toStdString();
    EXPECT_LE(label.title->size.width(), 130 + 1e-6);
    EXPECT_EQ(label.price->lines, 1);
    EXPECT_EQ(label.price->shown, price);
    EXPECT_GT(label.priceBox.width(), 130); // wider than the column, never wrapped
}

// A title as long as a list allows is laid out from no more of it than its two lines need: what shows is
// what the same title cut well past them shows.
TEST(ItemLabel, ATitleOfAnyLengthShowsTheSameTwoLines)
{
    struct Case {
        const char *what;
        QString words;
        double width;
    };
    const Case cases[] = {
        {"words", QStringLiteral("Un très grand château de princesse avec ses tours "), 130},
        {"a wide column", QStringLiteral("Voiture télécommandée rouge et bleue "), 300},
        {"hard line breaks", QStringLiteral("Poupée\nqui parle\n"), 160},
        {"one long word", QStringLiteral("Superextraordinairementlongnomdejouet"), 130},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString longest;
        while (longest.size() < 2000)
            longest += c.words;
        longest.truncate(2000);
        const ItemLabel::Layout whole = ItemLabel::layout(longest, QString(), 1, c.width);
        const ItemLabel::Layout cut = ItemLabel::layout(longest.left(600), QString(), 1, c.width);
        ASSERT_TRUE(whole.title && cut.title);
        EXPECT_EQ(whole.title->shown, cut.title->shown);
        EXPECT_EQ(whole.title->lines, 2);
        EXPECT_EQ(whole.size, cut.size);
    }
}

// A price runs on one line, never wrapped; one as long as a list allows (far wider than the page, round
// whichever gift it is centred on) is laid out from no more of it than a line twice the page's width,
// ending in "…": what shows is what the same price cut well past that shows.
TEST(ItemLabel, APriceOfAnyLengthShowsOneLineOfTwoPagesAtMost)
{
    QString longest;
    while (longest.size() < 2000)
        longest += QStringLiteral("119,99 € chez le marchand ");
    longest.truncate(2000);
    for (const double s : {1.0, 2.0}) {
        SCOPED_TRACE(s);
        const ItemLabel::Layout whole = ItemLabel::layout(QString(), longest, s, 130 * s);
        const ItemLabel::Layout cut = ItemLabel::layout(QString(), longest.left(600), s, 130 * s);
        ASSERT_TRUE(whole.price && cut.price);
        EXPECT_EQ(whole.price->lines, 1);
        EXPECT_EQ(whole.price->shown, cut.price->shown);
        EXPECT_TRUE(whole.price->shown.endsWith(QChar(0x2026)));
        EXPECT_LE(whole.price->size.width(), 2 * Sheet::width * s + 1e-6);
        EXPECT_GT(whole.price->size.width(), Sheet::width * s);
    }
}

TEST(ItemLabel, MarkupIsDrawnAsPlainText)
{
    const QString markup = QStringLiteral("<b>x</b>");
    const ItemLabel::Layout label = ItemLabel::layout(markup, markup, 1, 200);
    EXPECT_EQ(label.title->shown, markup);
    EXPECT_EQ(label.title->layout->text().size(), 8);
    const ItemLabel::Layout single = ItemLabel::layout(QStringLiteral("x"), QString(), 1, 200);
    EXPECT_GT(label.title->size.width(), 4 * single.title->size.width());
    // On the sheet: the ink spreads over the width of all eight characters.
    const QImage image = Renders::render(QSizeF(200, 60), 2, [&](QPainter &p) {
        ItemLabel::paint(p, label, Qt::black);
    });
    const QRectF left(label.titleRect.left(), 0, label.titleRect.width() / 3, label.titleRect.bottom());
    const QRectF right(label.titleRect.right() - label.titleRect.width() / 3, 0, label.titleRect.width() / 3,
                       label.titleRect.bottom());
    EXPECT_GT(inkIn(image, left), 10);
    EXPECT_GT(inkIn(image, right), 10);
    // The title of the sheet: eight magazine letters.
    EXPECT_EQ(TitlePainter::layout(markup, 1, 530).letters.size(), 8u);
}

// The ink a caption's price mark puts below the line, over the square of its size in device pixels:
// the mark alone, in the price's face at sheet scale s, drawn through a painter scaled by zoom (an
// export at a larger size) on a screen of pixel ratio ratio. A row across the line counts for the
// share of it below.
double inkBelowTheLine(const QString &mark, double s, double zoom, double ratio)
{
    const PlainText::Block block = *ItemLabel::layout(QString(), mark, s, 100).price;
    const double k = zoom * ratio; // device pixels per point of the caption
    const QImage image = Renders::render(block.size * zoom + QSizeF(2, 2), ratio, [&](QPainter &p) {
        p.scale(zoom, zoom);
        PlainText::draw(p, block, QPointF(1, 1), Qt::black);
    });
    const double line = (1 + block.layout->lineAt(0).ascent()) * k;
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixelColor(x, y).alphaF() * std::clamp(y + 1 - line, 0.0, 1.0);
    const double px = ItemLabel::priceSize * s * k;
    return ink / (px * px);
}

// A price reads as written at every size the sheet and its exports show: its comma has a tail below
// the line, at least as much ink as a stroke 0.075 em wide running 0.1 em down, where a point has
// next to none.
TEST(ItemLabel, APricesCommaKeepsItsTailAtEverySize)
{
    const struct {
        const char *where;
        double s, zoom, ratio;
    } sizes[] = {
        {"the smallest sheet", 0.5, 1, 1},
        {"the sheet at launch", 470.0 / 600, 1, 1},
        {"the largest sheet", 1100.0 / 600, 1, 1},
        {"the sheet on a screen of pixel ratio 2", 470.0 / 600, 1, 2},
        {"the exported page", 1, 1, 1},
        {"the 1800-pixel picture", 1, 3, 1},
    };
    for (const auto &size : sizes) {
        EXPECT_GE(inkBelowTheLine(QStringLiteral(","), size.s, size.zoom, size.ratio), 0.0075) << size.where;
        EXPECT_LE(inkBelowTheLine(QStringLiteral("."), size.s, size.zoom, size.ratio), 0.002) << size.where;
    }
    // The comma's face leaves the line as tall as without it.
    const ItemLabel::Layout comma = ItemLabel::layout(QString(), QStringLiteral("19,90 €"), 1, 200);
    const ItemLabel::Layout point = ItemLabel::layout(QString(), QStringLiteral("19.90 €"), 1, 200);
    EXPECT_DOUBLE_EQ(comma.size.height(), point.size.height());
}

TEST(GiftGeometry, FramesOfARestingGift)
{
    // A subject cut high in its picture: the caption follows the cut, not the frame.
    const std::vector<Point> high{{0.2, 0.1}, {0.8, 0.1}, {0.7, 0.5}, {0.3, 0.5}};
    struct Case {
        WishItem item;
        double s;
        QSizeF frame;
        double tapeWidth;
    } cases[] = {
        {gift(180, 1.5, high, "Vélo", "49 €"), 1, {180, 120}, 75.6},
        {gift(180, 1.5, high, "Vélo", "49 €"), 0.5, {90, 60}, 37.8},
        {gift(300, 1, {}, "Train", ""), 1, {300, 300}, 92},
        {gift(56, 0, {}, "", "3 €"), 1, {56, 56 / 0.05}, 46},
        {gift(100, 0.01, {}, "", ""), 2, {200, 200 / 0.05}, 92},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.width * 1000 + c.s);
        const GiftGeometry g(c.item, c.s);
        EXPECT_NEAR(g.frame.width(), c.frame.width(), 1e-9);
        EXPECT_NEAR(g.frame.height(), c.frame.height(), 1e-6);
        EXPECT_NEAR(g.tape.size.width(), c.tapeWidth, 1e-9);
        EXPECT_NEAR(g.tape.size.height(), 19 * c.s, 1e-9);
        EXPECT_NEAR(g.tape.centre.y(), g.cutBounds.top() + 2 * c.s, 1e-9);
        if (c.item.title.isEmpty() && c.item.price.isEmpty()) {
            EXPECT_TRUE(g.captionRect.isNull());
            continue;
        }
        const double width = std::max(1.25 * g.frame.width(), 130 * c.s);
        EXPECT_NEAR(g.captionRect.width(), width, 1e-9);
        EXPECT_NEAR(g.captionRect.center().x(), g.cutBounds.center().x(), 1e-9);
        EXPECT_NEAR(g.captionRect.top(), g.cutBounds.bottom() + 5 * c.s, 1e-9);
        EXPECT_NEAR(g.captionRect.height(),
                    ItemLabel::layout(c.item.title, c.item.price, c.s, width).size.height(), 1e-9);
    }
}

TEST(GiftPainter, RestingGiftShowsCaptionUnderTheCut)
{
    const WishItem item = gift(180, 1.5, {{0.2, 0.1}, {0.8, 0.1}, {0.7, 0.5}, {0.3, 0.5}},
                               QStringLiteral("Vélo rouge"), QString());
    const GiftGeometry g(item, 1);
    const QImage image = Renders::render(QSizeF(240, 200), 2, [&](QPainter &p) {
        p.translate(30, 20);
        paintGift(p, item, nullptr, Qt::black, 1, GiftPose::resting());
    });
    EXPECT_GT(inkIn(image, g.captionRect.translated(30, 20)), 20);
    // Nothing under the lower half of the frame, which the cut left out.
    EXPECT_EQ(inkIn(image, QRectF(30, 20 + 100, 180, 20)), 0);
    // Without title and price no ink at all.
    WishItem bare = item;
    bare.title.clear();
    const QImage plain = Renders::render(QSizeF(240, 200), 2, [&](QPainter &p) {
        p.translate(30, 20);
        paintGift(p, bare, nullptr, Qt::black, 1, GiftPose::resting());
    });
    EXPECT_EQ(inkIn(plain, g.captionRect.translated(30, 20)), 0);
}
