/*
 * Renders small lists with ExportPage::render and checks the resulting image by its size in pixels
 * and by colours sampled at known places. The helpers build a list on a given paper, a gift with a
 * square cut, and a picture source that knows one name. Where the drawn things matter, a second
 * render of the same paper without them serves as the reference, so the paper's own texture does
 * not decide the result.
 */
#include "Export/ExportPage.h"

#include "../Drawing/Renders.h"
#include "Drawing/PaperPainter.h"
#include "Model/Sheet.h"
#include "Support/Theme.h"

#include <gtest/gtest.h>

namespace {

const QColor festiveRed = Color::festiveRed.toQColor();

WishList listOn(PaperStyle paper)
{
    WishList list = WishList::makeNew();
    list.paper = paper;
    return list;
}

// A gift of one plain colour, unturned, its picture a square.
WishItem plainGift(Point center, double width)
{
    WishItem item;
    item.imageFile = QStringLiteral("bleu.png");
    item.center = center;
    item.width = width;
    item.cutPolygon = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return item;
}

// Every name but this one gets no picture, which is how a test makes a gift's picture go missing.
std::optional<QImage> blue(const QString &name)
{
    if (name != QStringLiteral("bleu.png"))
        return std::nullopt;
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 60, 220));
    return image;
}

} // namespace

TEST(ExportPage, RendersThePageAtEachScale)
{
    struct Case {
        double k;
        QSize pixels;
    };
    // Each size is the 600 × 848 page times k: 2.5 gives 1500 × 2120.
    const Case cases[] = {{3, {1800, 2544}}, {4, {2400, 3392}}, {2.5, {1500, 2120}}, {2, {1200, 1696}}, {1, {600, 848}}};
    const WishList list = listOn(PaperStyle::journal);
    for (const Case &c : cases) {
        EXPECT_EQ(ExportPage::pixelSize(c.k), c.pixels) << c.k;
        const std::optional<QImage> image = ExportPage::render(list, c.k, {});
        ASSERT_TRUE(image) << c.k;
        EXPECT_EQ(image->size(), c.pixels) << c.k;
        EXPECT_FALSE(image->hasAlphaChannel());
    }
    // NaN is tried apart from zero and negatives because every ordered comparison with it is
    // false, so a plain k <= 0 check would let it through.
    for (const double bad : {0.0, -1.0, std::nan("")})
        EXPECT_FALSE(ExportPage::render(list, bad, {})) << bad;
}

TEST(ExportPage, ThePunchedHolesShowTheFestiveRedOnlyOnTheSchoolSheet)
{
    const QSizeF page(Sheet::width, Sheet::height);
    for (const PaperStyle paper : allPaperStyles()) {
        std::optional<QImage> image = ExportPage::render(listOn(paper), 3, {});
        ASSERT_TRUE(image);
        // With the ratio equal to the render scale, the holes can be sampled at their page
        // coordinates instead of in pixels.
        image->setDevicePixelRatio(3);
        for (const QPointF hole : PaperPainter::holeCenters(page)) {
            const QColor seen = Renders::meanAround(*image, hole.x(), hole.y());
            if (paper == PaperStyle::seyes)
                EXPECT_LE(Renders::distance(seen, festiveRed), 3) << seen.name().toStdString();
            else
                EXPECT_GT(Renders::distance(seen, festiveRed), 40) << toString(paper).toStdString();
        }
    }
}

TEST(ExportPage, GiftsLieAtTheirCentresWithTheirPictures)
{
    WishList list = listOn(PaperStyle::kraft);
    list.items = {plainGift({150, 500}, 120), plainGift({450, 650}, 80)};
    // The second gift now names a picture that blue() answers with nullopt.
    list.items[1].imageFile = QStringLiteral("absente.png");
    std::optional<QImage> image = ExportPage::render(list, 2, blue);
    std::optional<QImage> bare = ExportPage::render(listOn(PaperStyle::kraft), 2, blue);
    ASSERT_TRUE(image && bare);
    image->setDevicePixelRatio(2);
    bare->setDevicePixelRatio(2);
    EXPECT_LE(Renders::distance(Renders::meanAround(*image, 150, 510), QColor(20, 60, 220)), 12);
    // A gift whose picture is missing is still drawn, in its own way.
    EXPECT_GT(Renders::distance(Renders::meanAround(*image, 450, 650), Renders::meanAround(*bare, 450, 650)), 10);
    // Nothing else moved.
    EXPECT_EQ(Renders::meanAround(*image, 300, 300), Renders::meanAround(*bare, 300, 300));
}

TEST(ExportPage, StickersTurnAboutTheirOwnCentres)
{
    const WishList bare = listOn(PaperStyle::kraft);
    const std::optional<QImage> ground = ExportPage::render(bare, 1, {});
    ASSERT_TRUE(ground);
    // A sticker turned about a corner instead would throw its centre of mass far from (400, 500)
    // at 90 or 200 degrees.
    for (const double rotation : {0.0, 90.0, 200.0}) {
        WishList list = bare;
        list.stickers = {Sticker{QUuid(), StickerKind::heart, {400, 500}, 60, rotation}};
        const std::optional<QImage> image = ExportPage::render(list, 1, {});
        ASSERT_TRUE(image);
        // The centre of the pixels the sticker clearly changed.
        double sx = 0, sy = 0, n = 0;
        // At scale 1 a pixel is a page unit. The window reaches 60 to each side of the centre, and
        // half the diagonal of a 60-wide square is about 42, so the sticker fits at any angle.
        for (int y = 440; y < 560; ++y) {
            for (int x = 340; x < 460; ++x) {
                if (Renders::distance(image->pixelColor(x, y), ground->pixelColor(x, y)) > 60)
                    sx += x + 0.5, sy += y + 0.5, ++n;
            }
        }
        // Also keeps the divisions below from dividing by zero when nothing was drawn.
        ASSERT_GT(n, 600) << rotation;
        EXPECT_NEAR(sx / n, 400, 4) << rotation;
        EXPECT_NEAR(sy / n, 500, 4) << rotation;
    }
}
