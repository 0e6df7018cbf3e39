/*
 * Builds the plain text of a wish list, numbering the gifts by their place on the sheet rather
 * than by their order in the list.
 */
#include "Export/ShareText.h"

#include "Support/Langue.h"

#include <QStringList>

#include <algorithm>

namespace ShareText {

std::vector<const WishItem *> readingOrder(const WishList &list)
{
    // These point into list.items, so the result is usable only while the list lives and its items
    // stay put.
    std::vector<const WishItem *> order;
    order.reserve(list.items.size());
    for (const WishItem &item : list.items)
        order.push_back(&item);
    // Height decides first: a gift at (300, 10) comes before one at (50, 20). Gifts at one place
    // compare equal, and only a stable sort keeps those in list order.
    std::stable_sort(order.begin(), order.end(), [](const WishItem *a, const WishItem *b) {
        return a->center.y < b->center.y || (a->center.y == b->center.y && a->center.x < b->center.x);
    });
    return order;
}

QString make(const WishList &list)
{
    QStringList lines{QStringLiteral("🎅 ") + list.title, QString()};
    int number = 0;
    for (const WishItem *item : readingOrder(list)) {
        QString line = QString::number(++number) + QStringLiteral(". ") +
                       (item->title.isEmpty() ? Langue::texte(QStringLiteral("Une surprise 🎁")) : item->title);
        if (!item->price.isEmpty())
            line += QStringLiteral(" — ") + item->price;
        lines << line;
        // The address as the child or the page wrote it, not as QUrl would print it again.
        if (const std::optional<QString> link = item->linkAddress())
            lines << QStringLiteral("    ") + *link;
    }
    if (!list.signature.isEmpty())
        lines << QString() << list.signature;
    return lines.join(QLatin1Char('\n'));
}

} // namespace ShareText
