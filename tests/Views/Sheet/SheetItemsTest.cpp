// The sheet's items on their own: each one's bounding rectangle holds every pixel it paints, so a
// repaint of that rectangle leaves nothing behind.
#include "../../Drawing/Renders.h"
#include "Drawing/DropHighlight.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Sheet/DropHighlightItem.h"
#include "Views/Sheet/EmptyHintItem.h"
#include "Views/Sheet/HeaderItem.h"
#include "Views/Sheet/PaperItem.h"
#include "Views/Sheet/SignatureItem.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

namespace {

// The item painted on a page-sized image.
QImage paintItem(QGraphicsItem &item, double s)
{
    // Only paint() runs here, with no scene around it, so the item's position, opacity and
    // transform play no part. The image is the page's size, so ink falling outside the page is cut
    // off and goes unmeasured.
    return Renders::render(QSizeF(600 * s, 848 * s), 1, [&](QPainter &p) {
        QStyleOptionGraphicsItem option;
        item.paint(&p, &option, nullptr);
    });
}

// The smallest rectangle holding every painted pixel.
QRect paintedExtent(const QImage &image)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel. A blank image
    // therefore returns a null rectangle, for which isEmpty() is true.
    QRect extent;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The faintest antialiased edge counts as painted, since a repaint that missed it
            // would leave a trace.
            if (qAlpha(image.pixel(x, y)) > 0)
                extent |= QRect(x, y, 1, 1);
        }
    }
    return extent;
}

// Counts the pixels that are not fully transparent, so 0 means that nothing at all was drawn.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

TEST(SheetItems, BoundsHoldEverythingPainted)
{
    const QColor ink(31, 58, 147);
    for (double s : {1.0, 0.5, 0.2}) {
        ManualFrameClock clock;
        HeaderItem header(clock);
        HeaderItem popping(clock); // its letters swell past their size as they pop in
        for (HeaderItem *item : {&header, &popping}) {
            item->setSheetScale(s);
            item->setTexts(QStringLiteral("Ma très très longue liste de Noël"), QStringLiteral("Cher Père Noël,"),
                           QStringLiteral("Je voudrais beaucoup de choses, et encore plus de choses, "
                                          "et même des choses que je ne connais pas encore du tout."));
            item->setInk(ink);
        }
        // Going to the hidden state first makes the next call a real change, which starts the pop
        // at the clock's present time.
        popping.setAppeared(false, false);
        popping.setAppeared(true);
        // 0.69 s in all, stopping the clock in the middle of the pop rather than at its end.
        clock.advance(0.3 + 0.25 + 0.035 * 4); // letters 0 to 8 near their widest
        SignatureItem signature;
        signature.setText(QStringLiteral("Léa-Joséphine"));
        signature.setSheetScale(s);
        signature.setInk(ink);
        EmptyHintItem hint;
        hint.setSheetScale(s);
        hint.setInk(ink);
        const std::pair<const char *, QGraphicsItem *> items[] = {
            {"header", &header}, {"popping header", &popping}, {"signature", &signature}, {"hint", &hint}};
        for (const auto &[name, item] : items) {
            const QImage whole = paintItem(*item, s);
            const QRect extent = paintedExtent(whole);
            const QRectF bounds = item->boundingRect();
            // QRect::contains() is false for a null rectangle, so a blank item would fail the next
            // check too; this one tells that case apart.
            EXPECT_FALSE(extent.isEmpty()) << name << " at s = " << s;
            // toAlignedRect() rounds outwards to whole pixels: bounds from 10.4 to 20.2 become
            // pixels 10 to 20. In the message the extent's right and bottom are the last painted
            // pixels, while those of the bounds are edges.
            EXPECT_TRUE(bounds.toAlignedRect().contains(extent))
                << name << " at s = " << s << " paints (" << extent.left() << ", " << extent.top() << ", "
                << extent.right() << ", " << extent.bottom() << ") beyond (" << bounds.left() << ", "
                << bounds.top() << ", " << bounds.right() << ", " << bounds.bottom() << ")";
        }
    }
}

// The ink is set on both items, so the blank pictures come from the missing texts and not from a
// missing colour.
TEST(SheetItems, EmptyTextsPaintNothing)
{
    ManualFrameClock clock;
    HeaderItem header(clock);
    header.setSheetScale(1);
    header.setInk(Qt::black);
    SignatureItem signature;
    signature.setSheetScale(1);
    signature.setInk(Qt::black);
    EXPECT_TRUE(signature.boundingRect().isEmpty());
    EXPECT_EQ(inkedPixels(paintItem(signature, 1)), 0);
    EXPECT_EQ(inkedPixels(paintItem(header, 1)), 0);
}

TEST(SheetItems, PaperShapeFollowsTheCutCorner)
{
    PaperItem paper;
    paper.setSize({300, 424});
    paper.setFold(15);
    // The bounds take in the shadow around the paper, while the shape probed below is the paper
    // itself, less its cut corner.
    EXPECT_EQ(paper.boundingRect(), QRectF(0, 0, 300, 424).marginsAdded(PaperItem::shadowReach()));
    EXPECT_TRUE(paper.shape().contains(QPointF(150, 212)));
    EXPECT_TRUE(paper.shape().contains(QPointF(280, 400)));
    // The point is 2 from the right edge and 2 from the bottom, well within the 15 of the fold;
    // (280, 400) above is 20 and 24 away and still on the paper.
    EXPECT_FALSE(paper.shape().contains(QPointF(298, 422))) << "the cut corner lets presses through";
    // A negative width must empty the bounds before the shadow margins are added, or they would
    // turn -1 back into a positive width.
    paper.setSize({-1, 10});
    EXPECT_TRUE(paper.boundingRect().isEmpty());
    EXPECT_TRUE(paper.shape().isEmpty());
    EXPECT_EQ(inkedPixels(paintItem(paper, 0.5)), 0);
}

TEST(SheetItems, PaperShadowsKeepTheirPointSizes)
{
    // The shadow's alpha at a few points below the bottom edge and beside the left edge, for the
    // paper at scale 1 and at scale 0.5: the same, since the shadows are not scaled.
    struct Probe {
        double alphaBelow[3];
        double alphaBeside;
    };
    auto probe = [](double s) {
        PaperItem paper;
        paper.setStyle(PaperStyle::kraft);
        paper.setSize({600 * s, 848 * s});
        paper.setFold(30 * s);
        const QPointF origin(40, 40);
        // The 80 extra points leave 40 on each side of the paper, so that the shadow has room to
        // be drawn and probed.
        const QImage image = Renders::render(QSizeF(600 * s + 80, 848 * s + 80), 1, [&](QPainter &p) {
            p.translate(origin);
            QStyleOptionGraphicsItem option;
            paper.paint(&p, &option, nullptr);
        });
        Probe result{};
        const double bottom = origin.y() + 848 * s;
        // Probes at 2, 8 and 14 points under the middle of the bottom edge. The page lengths are
        // multiplied by s but these distances are not: at s = 0.5 the edge is at 464 and the
        // probes at 466, 472 and 478.
        for (int i = 0; i < 3; ++i)
            result.alphaBelow[i] = Renders::at(image, origin.x() + 300 * s, bottom + 2 + 6 * i).alphaF();
        result.alphaBeside = Renders::at(image, origin.x() - 4, origin.y() + 424 * s).alphaF();
        return result;
    };
    const Probe full = probe(1);
    const Probe half = probe(0.5);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(half.alphaBelow[i], full.alphaBelow[i], 0.02) << i;
    EXPECT_NEAR(half.alphaBeside, full.alphaBeside, 0.02);
    EXPECT_GT(full.alphaBelow[0], full.alphaBelow[2]) << "the shadow fades away from the paper";
    EXPECT_GT(full.alphaBelow[2], 0);
    EXPECT_GT(full.alphaBelow[0], full.alphaBeside) << "it falls downwards";
    // Also shows that the nearest probe is on the shadow and not on the paper.
    EXPECT_LT(full.alphaBelow[0], 0.3);
}

} // namespace

// The drop highlight drawn by its parts (the border in four bands, the label from its kept picture)
// is the highlight its painters draw whole, at several scales, including a page too small for bands.
TEST(SheetItems, DropHighlightPartsMakeTheWholeHighlight)
{
    for (double s : {1.0, 0.5, 0.2}) {
        const QSizeF page(600 * s, 848 * s);
        ManualFrameClock clock(760000000.25);
        QGraphicsScene scene(QRectF(QPointF(0, 0), page));
        // The scene owns the item once it is added. The clock is declared before the scene, so it
        // outlives the item that uses it.
        auto *highlight = new DropHighlightItem(clock);
        scene.addItem(highlight);
        highlight->setPage(page, s);
        highlight->setTargeted(true);
        clock.advance(0.3);
        // While the highlight fades in, its opacity would thin the parts and they could not match
        // the whole.
        ASSERT_EQ(highlight->opacity(), 1.0);
        // Source and target are the same rectangle, so the scene is drawn unscaled and compares
        // pixel for pixel.
        const QImage parts = Renders::render(page, 1, [&](QPainter &p) { scene.render(&p, scene.sceneRect(), scene.sceneRect()); });
        const QImage whole = Renders::render(page, 1, [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            // Drawn for the item's own time, so that the marching border is at the same step in
            // both pictures.
            DropHighlight::paintBorder(p, page, s, highlight->time());
            DropHighlight::paintLabel(p, page, s);
        });
        // Two blank pictures would also agree, so the reference must hold some ink first.
        EXPECT_GT(inkedPixels(whole), 1000) << s;
        EXPECT_LE(Renders::worstAlphaDifference(parts, whole), 2) << "at s = " << s;
    }
}
