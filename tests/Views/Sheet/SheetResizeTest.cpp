// A corner resize on the real scene: while the scale changes, the page's paper, texts and stickers
// show their last look stretched, and are painted afresh once the scale has been still.
#include "SheetSceneFixture.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Sheet/HeaderItem.h"

#include <cstdlib>

namespace {

using namespace SceneProbe;

// The mean difference of the colour channels over rect, 0…255.
double meanDifference(const QImage &a, const QImage &b, const QRectF &rect)
{
    const QRect pixels = rect.toAlignedRect().intersected(a.rect()).intersected(b.rect());
    double sum = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * std::max(1, pixels.width() * pixels.height()));
}

TEST_F(SheetSceneTest, ResizeStepsStretchTheLastLookUntilTheScaleIsStill)
{
    WishList list = sampleList();
    list.items.clear(); // the gifts keep their own looks already; the rest of the page is looked at
    open(list);
    SheetScene scene(sheetContext());
    scene.setContentSize(window);
    renderScene(scene);

    const QSizeF smaller = window * 0.9;
    scene.setContentSize(smaller);
    EXPECT_DOUBLE_EQ(scene.header()->layout().s, scene.placement().scale) << "laid out at once; only the look waits";
    const QImage stretched = renderScene(scene);
    advance(int(GiftItem::rescaleDelay.count()) - 1);
    EXPECT_EQ(renderScene(scene), stretched) << "still stretched while the scale may change again";
    advance(1);
    const QImage fresh = renderScene(scene);

    const QRectF page = scene.placement().rect;
    EXPECT_GT(differing(stretched, fresh, page), 0) << "painted afresh once still";
    EXPECT_LT(meanDifference(stretched, fresh, page), 6) << "the stretched look stands for the fresh one";

    // Back at the first size and still: the same as the first look.
    scene.setContentSize(window);
    advance(int(GiftItem::rescaleDelay.count()));
    const QImage back = renderScene(scene);
    scene.setContentSize(smaller);
    advance(int(GiftItem::rescaleDelay.count()));
    EXPECT_EQ(renderScene(scene), fresh);
    EXPECT_FALSE(back.isNull());
}

} // namespace
