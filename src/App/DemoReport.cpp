/*
 * Turns file names into the demonstration's inputs and gifts into report lines, keeping no state
 * between calls; giftLine() formats its measures through fixed().
 */
#include "App/DemoReport.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace DemoReport {

QString stdoutPrefix()
{
    return QStringLiteral("🎄 démo : ");
}

QStringList picturePaths(const QString &variable)
{
    return variable.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

ImageIntake::Hints hintsFrom(const QString &path)
{
    const QFileInfo info(path);
    // completeBaseName() removes only the last suffix, so "Robot__19.99.png" keeps its whole
    // price: title "Robot", price "19.99". In "__12.png" the first piece is empty, so the title
    // stays unset and the price is "12".
    const QString name = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QStringList pieces = name.split(QStringLiteral("__"));
    ImageIntake::Hints hints;
    if (!pieces.value(0).isEmpty())
        hints.title = pieces.value(0);
    if (pieces.size() > 1)
        hints.price = pieces.at(1);
    return hints;
}

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    // A number that does not fit in the 64 characters, such as 1e70, gives an empty string.
    if (error != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), int(end - buffer.data()));
}

QString giftLine(const WishItem &item)
{
    // A gift without a cut polygon keeps these zeros and is reported with a 0.00×0.00 frame.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!item.cutPolygon.empty()) {
        const auto [left, right] = std::minmax_element(item.cutPolygon.begin(), item.cutPolygon.end(),
                                                       [](Point a, Point b) { return a.x < b.x; });
        const auto [upper, lower] = std::minmax_element(item.cutPolygon.begin(), item.cutPolygon.end(),
                                                        [](Point a, Point b) { return a.y < b.y; });
        minX = left->x;
        maxX = right->x;
        minY = upper->y;
        maxY = lower->y;
    }
    const QString title = item.title.isEmpty() ? QStringLiteral("(sans nom)") : item.title;
    // The aspect is width over height: 200 wide at 0.8 gives 250 high. The 0.05 floor prevents a
    // division by zero and caps the height at 20 times the width.
    const double height = item.width / std::max(0.05, item.imageAspect);
    return QStringLiteral("• %1 %2 : %3 points de découpe, cadre %4×%5, %6×%7 sur la feuille")
        .arg(title, item.price, QString::number(qulonglong(item.cutPolygon.size())), fixed(maxX - minX, 2),
             fixed(maxY - minY, 2), fixed(item.width, 0), fixed(height, 0));
}

} // namespace DemoReport
