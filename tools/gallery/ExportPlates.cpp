// The exported page of a small list, as the PNG file gets it (×2 here, to keep the file small).
#include "Export/ExportPage.h"
#include "Plates.h"

#include <QPainter>

namespace {

// A made-up toy photo: a coloured shape on a pale studio backdrop.
QImage toy(const QColor &colour, bool round)
{
    // The 900 × 700 size must agree with the aspect ratio that gift() writes into each item.
    QImage picture(900, 700, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(214, 222, 230));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (round)
        p.drawEllipse(QPointF(450, 360), 260, 260);
    else
        p.drawRoundedRect(QRectF(190, 140, 520, 420), 40, 40);
    // A translucent white spot painted over the shape, as a highlight; it comes after the shape or
    // it would be hidden.
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawEllipse(QPointF(360, 260), 60, 40);
    return picture;
}

WishItem gift(const QString &file, Point center, double width, double rotation, const QString &title,
              const QString &price, TapeStyle tape)
{
    WishItem item;
    // The id is derived from the position so that it is the same on each run: the last two digits
    // of x fill the final two places, 170 giving 70 and 585 giving 85. Two gifts whose x differ by
    // a multiple of 100 would share an id.
    item.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000%1").arg(int(center.x) % 100, 2, 10, QLatin1Char('0')));
    item.imageFile = file;
    item.imageAspect = 900.0 / 700;
    // Corners in fractions of the picture: 0.17 and 0.12 fall at 153 and 84 pixels of a 900 × 700
    // toy. The outline leaves a margin around both the round and the square shape.
    item.cutPolygon = {{0.17, 0.12}, {0.83, 0.1}, {0.86, 0.88}, {0.15, 0.9}};
    item.center = center;
    item.width = width;
    item.rotation = rotation;
    item.title = title;
    item.price = price;
    item.tape = tape;
    return item;
}

WishList sampleList(PaperStyle paper)
{
    WishList list;
    list.title = QStringLiteral("Ma liste pour Noël");
    list.greeting = QStringLiteral("Cher Père Noël,");
    list.message = QStringLiteral("Cette année, j'ai été très sage ! Voici ce qui me ferait vraiment plaisir :");
    list.signature = QStringLiteral("Léa");
    list.paper = paper;
    // Each gift covers a different case: all texts present, no price, no title and a picture name
    // that pictures() does not know, then one over the edge. That last one is centred at 585 and
    // 150 wide, so even unrotated it reaches 660 on a sheet 600 wide.
    list.items = {gift(QStringLiteral("ballon"), {170, 360}, 190, -5, QStringLiteral("Ballon"), QStringLiteral("12 €"),
                       TapeStyle::scotch),
                  gift(QStringLiteral("boite"), {420, 430}, 210, 6, QStringLiteral("Boîte à musique"), QString(),
                       TapeStyle::candyCane),
                  gift(QStringLiteral("absente"), {250, 640}, 160, 3, QString(), QStringLiteral("25 €"),
                       TapeStyle::gold),
                  gift(QStringLiteral("ballon"), {585, 700}, 150, -12, QStringLiteral("Au bord"), QString(),
                       TapeStyle::greenDots)};
    list.stickers = {Sticker{QUuid(), StickerKind::star, {520, 230}, 44, 12},
                     Sticker{QUuid(), StickerKind::heart, {90, 560}, 40, -18},
                     Sticker{QUuid(), StickerKind::snowflake, {470, 780}, 48, 90}};
    return list;
}

std::optional<QImage> pictures(const QString &name)
{
    // Painted on the first call and kept, so both plates and the repeated ball share the same
    // images.
    static const QImage ball = toy(QColor(205, 40, 45), true);
    static const QImage box = toy(QColor(60, 110, 200), false);
    if (name == QStringLiteral("ballon"))
        return ball;
    if (name == QStringLiteral("boite"))
        return box;
    // Reached for the gift named "absente", which makes the page render an item whose picture
    // cannot be found.
    return std::nullopt;
}

QImage page(PaperStyle paper)
{
    // A render that yields nothing becomes a null image here, not an exception.
    return ExportPage::render(sampleList(paper), 2, pictures).value_or(QImage());
}

} // namespace

std::vector<Plate> exportPlates()
{
    // Each entry holds a function, so no page is rendered until its plate is asked for.
    return {
        {QStringLiteral("export-page-seyes.png"), [] { return page(PaperStyle::seyes); }},
        {QStringLiteral("export-page-kraft.png"), [] { return page(PaperStyle::kraft); }},
    };
}
