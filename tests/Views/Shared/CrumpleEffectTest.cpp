// How a piece crumples away: the amounts, their composition with the piece's own transform about one
// centre, and a blur that exists only while the amount is above 0.
#include "../../Drawing/Renders.h"
#include "Views/Shared/CrumpleEffect.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QLineF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the crumple amounts by value, then how they combine with a piece's own transform, then
// the blur as a live effect on a scene item. The first two tests feed an amount in and compare the
// result, so each table row stands alone. The blur test is a sequence on one item, where each
// applyBlur call starts from the effect the previous one left.
TEST(CrumpleEffect, AmountsAreLinearInTheAmount)
{
    struct Case {
        double amount;
        CrumpleEffect::Amounts expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Scale is 1 − 0.85 × amount, rotation 220 × amount, opacity 1 − amount and blur 2 × amount.
    // Amounts outside 0 to 1 take the nearer end, and NaN counts as 0.
    const Case cases[] = {
        {0, {1, 0, 1, 0}},     {0.5, {0.575, 110, 0.5, 1}}, {1, {0.15, 220, 0, 2}},
        {-0.3, {1, 0, 1, 0}},  {1.7, {0.15, 220, 0, 2}},    {nan, {1, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        const CrumpleEffect::Amounts got = CrumpleEffect::at(c.amount);
        EXPECT_NEAR(got.scale, c.expected.scale, 1e-12) << c.amount;
        EXPECT_NEAR(got.rotation, c.expected.rotation, 1e-12) << c.amount;
        EXPECT_NEAR(got.opacity, c.expected.opacity, 1e-12) << c.amount;
        EXPECT_NEAR(got.blur, c.expected.blur, 1e-12) << c.amount;
    }
}

TEST(CrumpleEffect, ComposesWithThePiecesOwnTurnAndScaleAboutOneCentre)
{
    struct Case {
        double ownScale, ownRotation, amount;
        double distance, angle; // where a point 10 to the right of the centre lands
    };
    // Scales multiply and angles add: in the third row 10 × 2 × 0.575 = 11.5 and 30 + 110 = 140.
    const Case cases[] = {
        {1, 0, 0, 10, 0},
        {1, 0, 0.5, 5.75, 110},
        {2, 30, 0.5, 11.5, 140},
        {0.5, -20, 1, 0.75, 200},
    };
    const QPointF centre(110, 80);
    for (const Case &c : cases) {
        const QTransform t = CrumpleEffect::compose(centre, c.ownScale, c.ownRotation, c.amount);
        EXPECT_LT(QLineF(t.map(centre), centre).length(), 1e-9) << "the centre stays";
        const QPointF moved = t.map(centre + QPointF(10, 0)) - centre;
        EXPECT_NEAR(std::hypot(moved.x(), moved.y()), c.distance, 1e-9);
        // Clockwise with y down: the angle measured from +x towards +y.
        const double angle = std::fmod(std::atan2(moved.y(), moved.x()) * 180 / M_PI + 360, 360);
        // atan2 gives −180 to 180, so adding 360 before the modulo turns the last row's −160 into
        // 200.
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.ownRotation << " " << c.amount;
    }
}

TEST(CrumpleEffect, BlurOnlyWhileCrumpling)
{
    QGraphicsScene scene(0, 0, 60, 60);
    auto *piece = new QGraphicsRectItem(10, 10, 40, 40);
    piece->setBrush(Qt::black);
    piece->setPen(Qt::NoPen);
    scene.addItem(piece);
    const auto render = [&] {
        return Renders::render(QSizeF(60, 60), 1, [&](QPainter &p) { scene.render(&p); });
    };
    const QImage sharp = render();

    CrumpleEffect::applyBlur(*piece, 0);
    EXPECT_EQ(piece->graphicsEffect(), nullptr);
    CrumpleEffect::applyBlur(*piece, 0.5);
    auto *blur = dynamic_cast<QGraphicsBlurEffect *>(piece->graphicsEffect());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->blurRadius(), 1);
    CrumpleEffect::applyBlur(*piece, 1);
    EXPECT_EQ(piece->graphicsEffect(), blur) << "the same effect, a wider radius";
    EXPECT_EQ(blur->blurRadius(), 2);
    const QImage blurred = render();
    // Not opaque: the edge softens into partly transparent pixels on both sides.
    EXPECT_LT(qAlpha(blurred.pixel(10, 30)), 250);
    // The piece's left edge is at x = 10, so column 9 is the first one outside it.
    EXPECT_GT(qAlpha(blurred.pixel(9, 30)), 0);
    EXPECT_EQ(qAlpha(sharp.pixel(9, 30)), 0);

    // An item owns its effect and Qt deletes it on removal, so blur must not be used after this
    // call.
    CrumpleEffect::applyBlur(*piece, 0);
    EXPECT_EQ(piece->graphicsEffect(), nullptr);
    EXPECT_EQ(render(), sharp);
}

} // namespace
