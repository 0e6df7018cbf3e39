// The folded corner's flap: the paper's back lit towards the fold, over a shadow cast up and left.
#include "Drawing/FoldFlapPainter.h"
#include "Drawing/PaperLook.h"
#include "Renders.h"

#include <gtest/gtest.h>

namespace {

// A 60-point flap at (20, 20) of a 100-point canvas.
QImage flap(PaperStyle style, double hover)
{
    return Renders::render(QSizeF(100, 100), 2, [&](QPainter &p) {
        FoldFlapPainter::paint(p, QRectF(20, 20, 60, 60), PaperLook::backColor(style).toQColor(),
                               FoldFlapPainter::shadow(hover));
    });
}

TEST(FoldFlap, BackOfThePaperLitTowardsTheFoldAndClearBeyondIt)
{
    for (PaperStyle style : allPaperStyles()) {
        SCOPED_TRACE(toString(style).toStdString());
        const QImage image = flap(style, 0);
        const QColor back = PaperLook::backColor(style).toQColor();
        // Near the square's top-left: the back colour at 0.85 over nothing.
        const QColor corner = Renders::at(image, 22, 22);
        EXPECT_LE(Renders::distance(corner, back), 8);
        EXPECT_NEAR(corner.alphaF(), 0.85, 0.05);
        // At (0.6, 0.6) of the square, on the fold's side: nearly white.
        const QColor lit = Renders::at(image, 20 + 0.45 * 60, 20 + 0.45 * 60);
        EXPECT_GT(lit.lightness(), back.lightness());
        // Beyond the fold (below and right of the diagonal) nothing but a trace of shadow.
        EXPECT_LT(Renders::at(image, 70, 70).alpha(), 10);
    }
}

TEST(FoldFlap, ShadowFallsUpAndLeftAndDeepensUnderThePointer)
{
    const QImage rest = flap(PaperStyle::seyes, 0);
    const QImage hover = flap(PaperStyle::seyes, 1);
    // Just above the top edge and left of the left edge: the shadow; below the flap's tip none.
    for (const QPointF spot : {QPointF(40, 18.5), QPointF(18.5, 40)}) {
        EXPECT_GT(Renders::at(rest, spot.x(), spot.y()).alpha(), 5);
        EXPECT_GT(Renders::at(hover, spot.x(), spot.y()).alpha(), Renders::at(rest, spot.x(), spot.y()).alpha());
    }
    EXPECT_EQ(Renders::at(rest, 20, 84).alpha(), 0);
    EXPECT_EQ(FoldFlapPainter::shadow(0.5).radius, 3.25);
}

} // namespace
