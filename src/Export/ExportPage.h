#pragma once

#include "Model/WishList.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// The printable page: the list drawn by the sheet's own painters at s = 1 on a 600 × 848 point
// page, with nothing of the interactive sheet (no fold, selection or motion).
namespace ExportPage {

// The picture of a gift by its image file name; none when it cannot be had.
using Pictures = std::function<std::optional<QImage>(const QString &imageFile)>;

// Paints the page into (0, 0, 600, 848) of the painter's current coordinates: the festive red ground,
// the paper, the header, the gifts in array order, the stickers, the signature; the whole is cut at the
// page's edges.
void paint(QPainter &painter, const WishList &list, const Pictures &pictures);

// The pixel size of the page rendered at scale k.
QSize pixelSize(double k);

// Pixels per metre that make an image rendered at scale k describe the 600 × 848 point page.
int dotsPerMeter(double k);

// The page as an opaque image at scale k; none when k or the image is unusable.
std::optional<QImage> render(const WishList &list, double k, const Pictures &pictures);

} // namespace ExportPage
