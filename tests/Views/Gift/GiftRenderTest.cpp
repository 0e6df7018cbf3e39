// A selected gift as the view paints it: dashed outline, delete button and knob, turned with it.
#include "../SheetBoard.h"

#include "../../Drawing/Renders.h"
#include "Drawing/GiftPainter.h"
#include "Support/Theme.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>

namespace {

struct GiftRender : SheetBoard {
    void savePicture(const QString &name)
    {
        QImage picture(120, 120, QImage::Format_ARGB32);
        QPainter p(&picture);
        QLinearGradient gradient(0, 0, 120, 120);
        gradient.setColorAt(0, QColor(40, 120, 220));
        gradient.setColorAt(1, QColor(250, 200, 40));
        p.fillRect(picture.rect(), gradient);
        p.end();
        QDir().mkpath(storage->folders().images());
        ASSERT_TRUE(picture.save(QDir(storage->folders().images()).filePath(name)));
    }
};

bool reddish(const QColor &c)
{
    return c.red() > 150 && c.green() < 110 && c.blue() < 120;
}

TEST_F(GiftRender, SelectedGiftShowsItsOutlineAndControls)
{
    WishList list = sampleList();
    list.items = {list.items[1]};
    list.items[0].rotation = 12;
    list.items[0].cutPolygon = {{0.1, 0.05}, {0.95, 0.1}, {0.9, 0.95}, {0.05, 0.9}};
    list.items[0].title.clear();
    open(list);
    savePicture(list.items[0].imageFile);
    keeper.reset();
    store.reset();
    start(list);
    store->sheet().select(giftB());
    clock.advance(1);
    const QImage image = grab();
    if (qEnvironmentVariableIsSet("HOLLYQUILL_GIFT_PNG"))
        image.save(qEnvironmentVariable("HOLLYQUILL_GIFT_PNG"));

    GiftItem &b = gift(giftB());
    const GiftGeometry g(b.item(), s);
    const QPoint remove = onView(b, g.cutBounds.topLeft());
    const QPoint knob = onView(b, g.cutBounds.bottomRight());
    EXPECT_TRUE(reddish(Renders::meanAround(image, remove.x() + 3, remove.y() + 5, 1))) << Renders::meanAround(image, remove.x() + 3, remove.y() + 5, 1).name().toStdString();
    // The knob: white inside its red ring.
    const QColor inner = Renders::meanAround(image, knob.x() - 5, knob.y() + 4, 1);
    EXPECT_GT(inner.lightness(), 200) << inner.name().toStdString();
    EXPECT_TRUE(reddish(image.pixelColor(knob.x() + 9, knob.y())));
    // The picture shows inside the cut, the light paper outside it.
    const QColor inside = Renders::meanAround(image, centreOf(b).x(), centreOf(b).y());
    EXPECT_LT(inside.lightness(), 220);
    const QPoint outside = onView(b, {b.item().width * s * 0.02, b.item().width * s * 0.5});
    const QColor paper = Renders::meanAround(image, outside.x() - 8, outside.y());
    EXPECT_GT(paper.lightness(), 225) << paper.name().toStdString();
    EXPECT_LT(paper.saturation(), 60) << paper.name().toStdString();

    // Once deselected, no red is left around the corners.
    store->sheet().select(std::nullopt);
    clock.advance(1);
    const QImage plain = grab();
    EXPECT_FALSE(reddish(Renders::meanAround(plain, remove.x() + 3, remove.y() + 5, 1)));
}

// A corner resize: while the sheet scale keeps changing the gift's look is stretched to the new scale,
// and painted afresh once the scale has been still for a moment, as a gift first shown at it.
TEST_F(GiftRender, WhileTheSheetScaleChangesTheLookIsStretchedThenPaintedAfresh)
{
    WishList list = sampleList();
    list.items = {list.items[1]};
    list.items[0].cutPolygon = {{0.02, 0.02}, {0.98, 0.02}, {0.98, 0.98}, {0.02, 0.98}};
    open(list);
    savePicture(list.items[0].imageFile);
    keeper.reset();
    store.reset();
    start(list);
    clock.advance(1);
    grab();

    GiftItem &b = gift(giftB());
    const double s2 = 1.0;
    const auto rescaleDue = [&] { return !scheduler->pending().empty(); };
    b.show(b.item(), 0.9, AnimationSpec::none());
    advance(100);
    b.show(b.item(), s2, AnimationSpec::none()); // the wait starts again
    advance(int(GiftItem::rescaleDelay.count()) - 1);
    ASSERT_TRUE(rescaleDue());
    const QImage stretched = grab();
    // The stretched look covers the frame at the new scale, beyond the old one.
    const double w = b.item().width * s2, h = w / b.item().imageAspect;
    for (const QPointF share : {QPointF(0.1, 0.1), QPointF(0.92, 0.5), QPointF(0.5, 0.92), QPointF(0.92, 0.92)}) {
        const QPoint p = onView(b, {w * share.x(), h * share.y()});
        const QColor c = Renders::meanAround(stretched, p.x(), p.y(), 1);
        EXPECT_GT(c.saturation(), 80) << share.x() << "," << share.y() << " " << c.name().toStdString();
    }

    advance(1);
    EXPECT_FALSE(rescaleDue());
    const QImage afresh = grab();
    // A gift item first shown at that scale, in the same place of the sheet instead of the first one.
    b.setVisible(false);
    GiftItem firstAtS2(*context, giftB(), scene->content());
    firstAtS2.setZValue(b.zValue());
    firstAtS2.show(stored(giftB()), s2, AnimationSpec::none());
    const QImage firstShown = grab();
    EXPECT_EQ(afresh, firstShown);
    EXPECT_NE(stretched, firstShown);
}

} // namespace

namespace {

// Captures of the whole view as a window is captured: the widget drawn into an image of one or two
// pixels a point, which may not be the screen's.
struct GiftCapture : GiftRender, ::testing::WithParamInterface<int> {};

TEST_P(GiftCapture, TheWidgetDrawnIntoAnImageShowsThePictureInPlace)
{
    const int density = GetParam();
    WishList list = sampleList();
    list.items = {list.items[1]};
    list.items[0].cutPolygon = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    open(list);
    savePicture(list.items[0].imageFile);
    keeper.reset();
    store.reset();
    start(list);
    clock.advance(1);
    grab(); // its look kept once at one pixel a point

    QImage image(view->size() * density, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(density);
    image.fill(Qt::white);
    static_cast<QWidget &>(*view).render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // The picture inside the cut near its top left corner, the light paper beyond its bottom right one.
    const GiftItem &b = gift(giftB());
    const double w = b.item().width * s, h = w / b.item().imageAspect;
    const auto at = [&](double x, double y) {
        const QPoint p = view->viewport()->mapTo(view.get(), onView(b, {w * x, h * y}));
        return Renders::meanAround(image, p.x(), p.y(), 1);
    };
    EXPECT_LT(at(0.2, 0.2).lightness(), 220) << at(0.2, 0.2).name().toStdString();
    EXPECT_GT(at(1.1, 1.1).lightness(), 225) << at(1.1, 1.1).name().toStdString();
    EXPECT_LT(at(1.1, 1.1).saturation(), 60) << at(1.1, 1.1).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Densities, GiftCapture, ::testing::Values(1, 2));

} // namespace
