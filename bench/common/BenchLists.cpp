/*
 * Builds synthetic wish lists from fixed random seeds, so positions, sizes and outlines repeat
 * from run to run, while sticker ids are created afresh. The two builders of lists at the limits
 * start from benchList, then overwrite pictures, outlines and, where asked, texts, drawing from a
 * second generator. Each generator is one running sequence, so adding, removing or moving a draw
 * shifts every value drawn after it.
 */
#include "BenchLists.h"

#include "Model/ListCoding.h"
#include "Support/SeededRandom.h"

#include <cmath>

WishList benchList(int gifts, int stickers)
{
    SeededRandom random(2025);
    WishList list = WishList::makeNew();
    for (int i = 0; i < gifts; ++i) {
        WishItem item;
        // Named after the gift's own id, so gifts do not share a picture and a caller can create
        // the file from this field.
        item.imageFile = ListCoding::uuidText(item.id) + QStringLiteral(".png");
        item.imageAspect = random.uniform(0.5, 2);
        for (int k = 0; k < 80; ++k) {
            const double angle = 2 * M_PI * k / 80;
            // A ring round the middle of the picture, in fractions of its size. Only x is
            // roughened: at k = 0 it falls between 0.905 and 0.95, while y is exactly 0.5.
            item.cutPolygon.push_back(
                {0.5 + 0.45 * std::cos(angle) * random.uniform(0.9, 1), 0.5 + 0.45 * std::sin(angle)});
        }
        item.center = {random.uniform(60, 540), random.uniform(80, 780)};
        item.width = random.uniform(110, 230);
        item.rotation = random.uniform(-8, 8);
        item.title = QStringLiteral("Cadeau numéro %1").arg(i);
        item.price = QStringLiteral("%1,99 €").arg(i);
        item.link = QStringLiteral("https://www.example.fr/jouets/produit-%1?ref=liste").arg(i);
        item.tape = allTapeStyles()[std::size_t(i) % 5];
        item.tapeAngle = random.uniform(-10, 10);
        item.tapeOffset = random.uniform(-0.5, 0.5);
        item.addedAt = QDateTime::fromSecsSinceEpoch(1764576000 + i * 60, Qt::UTC);
        list.items.push_back(item);
    }
    for (int i = 0; i < stickers; ++i) {
        // Draws inside braces run left to right, so each value keeps its place in the sequence
        // whatever the compiler.
        list.stickers.push_back(Sticker{QUuid::createUuid(),
                                        allStickerKinds()[std::size_t(i) % 12],
                                        {random.uniform(20, 580), random.uniform(20, 828)},
                                        random.uniform(36, 50),
                                        random.uniform(-22, 22)});
    }
    return list;
}

namespace {

// words repeated up to the longest a text may be.
QString longest(const QString &words)
{
    QString text;
    // words must not be empty, or this never ends. The last repeat may overshoot: were the limit
    // 50, 19 characters would grow to 57 and be cut back to 50.
    while (text.size() < ListCoding::Limits::textLength)
        text += words;
    return text.left(ListCoding::Limits::textLength);
}

} // namespace

WishList largestAllowedList()
{
    using namespace ListCoding;
    SeededRandom random(2026);
    const auto text = longest;
    WishList list = benchList(int(Limits::gifts), int(Limits::stickers));
    list.title = text(QStringLiteral("Ma très grande liste "));
    list.greeting = text(QStringLiteral("Cher Père Noël, "));
    list.message = text(QStringLiteral("Cette année, j'ai été très sage ! "));
    list.signature = text(QStringLiteral("Plein de bisous ! "));
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        WishItem &item = list.items[i];
        // Ten names go round, so gift 23 shares cadeau-3.png with gifts 3 and 13.
        item.imageFile = QStringLiteral("cadeau-%1.png").arg(i % 10);
        // benchList already put 80 points here; without clearing, the outline would exceed the
        // limit.
        item.cutPolygon.clear();
        for (std::size_t k = 0; k < Limits::polygonPoints; ++k) {
            const double angle = 2 * M_PI * double(k) / double(Limits::polygonPoints);
            item.cutPolygon.push_back({0.5 + 0.45 * std::cos(angle) * random.uniform(0.95, 1),
                                       0.5 + 0.45 * std::sin(angle) * random.uniform(0.95, 1)});
        }
        item.title = text(QStringLiteral("Cadeau numéro %1 ").arg(i));
        item.price = text(QStringLiteral("%1,99 € ").arg(i));
        item.link = text(QStringLiteral("https://www.example.fr/jouets/produit-%1?ref=liste&").arg(i));
    }
    return list;
}

WishList outlinedList(Outlines outlines, bool longTexts)
{
    using namespace ListCoding;
    SeededRandom random(2027);
    WishList list = benchList(int(Limits::gifts), 0);
    if (longTexts) {
        list.title = longest(QStringLiteral("Ma très grande liste "));
        list.greeting = longest(QStringLiteral("Cher Père Noël, "));
        list.message = longest(QStringLiteral("Cette année, j'ai été très sage ! "));
        list.signature = longest(QStringLiteral("Plein de bisous ! "));
    }
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        WishItem &item = list.items[i];
        item.imageFile = QStringLiteral("cadeau-%1.png").arg(i % 10);
        // One fixed aspect replaces the random one, since gifts that share a picture must agree on
        // its shape.
        item.imageAspect = 9.0 / 7;
        item.cutPolygon.clear();
        for (std::size_t k = 0; k < Limits::polygonPoints; ++k) {
            const double angle = 2 * M_PI * double(k) / double(Limits::polygonPoints);
            // Either branch calls the generator twice a point: the jagged one takes the results as
            // coordinates, in no order round the centre, the smooth one shrinks each axis by at
            // most 3 %.
            item.cutPolygon.push_back(outlines == Outlines::jagged
                                          ? Point{random.unit(), random.unit()}
                                          : Point{0.5 + 0.45 * std::cos(angle) * random.uniform(0.97, 1),
                                                  0.5 + 0.45 * std::sin(angle) * random.uniform(0.97, 1)});
        }
        if (longTexts) {
            item.title = longest(QStringLiteral("Cadeau numéro %1 ").arg(i));
            item.price = longest(QStringLiteral("%1,99 € ").arg(i));
            item.link = longest(QStringLiteral("https://www.example.fr/jouets/produit-%1?ref=liste&").arg(i));
        }
    }
    return list;
}
