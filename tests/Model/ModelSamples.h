/*
 * Builds fixed gifts, stickers and one filled list from literal ids and UTC times, so repeated
 * calls give equal values that tests can compare whole. The small helpers feed the larger ones:
 * parsed ids and times go into gifts, and completeList puts its own into a list. The printers
 * stand outside the namespace because GoogleTest finds PrintTo through the namespace of the
 * printed type.
 */
#pragma once

#include "Model/WishList.h"

#include <QTimeZone>
#include <ostream>

// Lists and pieces used by several model tests.
namespace ModelSamples {

// Malformed text gives a null id rather than an error, so two mistyped ids would compare equal.
inline QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1String(text));
}

// The zone is fixed so that samples name the same instant whatever the machine's own time zone.
inline QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// The file name keeps the id's text exactly as given, capitals included, whereas the parsed id
// prints in lower case. No picture is written to disk, and all gifts made here share one date.
inline WishItem gift(const char *id, const QString &title = {})
{
    WishItem item;
    item.id = uuid(id);
    item.imageFile = QStringLiteral("%1.png").arg(QLatin1String(id));
    item.title = title;
    item.addedAt = utc(2025, 12, 1, 8, 0, 0);
    return item;
}

inline Sticker sticker(const char *id, StickerKind kind = StickerKind::star)
{
    return Sticker{uuid(id), kind, Point{100, 100}, 40, 0};
}

// The list written to tests/data/lists/complete.json.
inline WishList completeList()
{
    WishList list;
    list.id = uuid("6F1D5A0E-3C2B-4A8E-9D7F-1B2C3D4E5F60");
    list.title = QStringLiteral("Ma liste ✨");
    list.greeting = QStringLiteral("Cher Père Noël,");
    // Quotes and the line break must be escaped in JSON, while the slash may be written either
    // way.
    list.message = QStringLiteral("Je voudrais \"beaucoup\" de choses\net un chat/chien.");
    list.signature = QStringLiteral("Léa");
    list.paper = PaperStyle::sapin;

    WishItem robot;
    robot.id = uuid("0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E");
    robot.imageFile = QStringLiteral("0B7C4E2A-9F1D-4C3B-8A6E-5D4C3B2A1F0E.png");
    robot.imageAspect = 0.75;
    robot.cutPolygon = {{0.1, 0.05}, {0.95, 0.1}, {0.9, 0.97}, {0.04, 0.9}};
    robot.center = {212.5, 300};
    robot.width = 180;
    robot.rotation = -4.5;
    robot.title = QStringLiteral("Robot à pile");
    robot.price = QStringLiteral("29,99 €");
    robot.link = QStringLiteral("https://www.example.fr/jouets/robot?id=42");
    robot.tape = TapeStyle::candyCane;
    robot.tapeAngle = 3.25;
    robot.tapeOffset = -0.4;
    robot.addedAt = utc(2025, 12, 1, 8, 30, 15);

    // Cut polygon, price and link are left unset here, so the list covers both filled and default
    // fields.
    WishItem teddy;
    teddy.id = uuid("A3E5C7B9-1D2F-4E6A-8B0C-9F8E7D6C5B4A");
    teddy.imageFile = QStringLiteral("A3E5C7B9-1D2F-4E6A-8B0C-9F8E7D6C5B4A.heic");
    teddy.imageAspect = 1.5;
    teddy.center = {420, 610.25};
    teddy.width = 205.5;
    teddy.rotation = 7;
    // Mixes a tab, right-to-left text and an emoji that takes two UTF-16 units.
    teddy.title = QStringLiteral("Ours\tbrun / דובי 🧸");
    teddy.tape = TapeStyle::gold;
    teddy.tapeAngle = -8;
    teddy.tapeOffset = 0.125;
    // Midnight on 1 January: a slip into a zone west of UTC would change even the year. It is also
    // earlier than the robot's date, so the items are not in date order.
    teddy.addedAt = utc(2025, 1, 1, 0, 0, 0);

    list.items = {robot, teddy};
    list.stickers = {
        Sticker{uuid("C1D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E5F"), StickerKind::star, {80, 90}, 42.5, -12},
        Sticker{uuid("D4C3B2A1-0F9E-4D8C-B7A6-5E4D3C2B1A09"), StickerKind::dotGold, {510.75, 760}, 36, 22},
    };
    return list;
}

} // namespace ModelSamples

// Readable failure messages.
inline void PrintTo(const Point &p, std::ostream *os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

// Gives only some fields: gifts that differ in price, link, rotation or tape print alike.
inline void PrintTo(const WishItem &i, std::ostream *os)
{
    *os << "gift " << i.id.toString(QUuid::WithoutBraces).toStdString() << " \"" << i.title.toStdString()
        << "\" file " << i.imageFile.toStdString() << " at (" << i.center.x << ", " << i.center.y
        << ") width " << i.width << " added " << i.addedAt.toString(Qt::ISODateWithMs).toStdString();
}

inline void PrintTo(const Sticker &s, std::ostream *os)
{
    *os << "sticker " << s.id.toString(QUuid::WithoutBraces).toStdString() << " "
        << toString(s.kind).toStdString() << " at (" << s.center.x << ", " << s.center.y << ") size "
        << s.size << " rotation " << s.rotation;
}

// Only the counts are printed, so two unequal lists can give the same text.
inline void PrintTo(const WishList &l, std::ostream *os)
{
    *os << "list " << l.id.toString(QUuid::WithoutBraces).toStdString() << " \"" << l.title.toStdString()
        << "\" " << l.items.size() << " gifts, " << l.stickers.size() << " stickers";
}
