/*
 * Paints the wish list as a static page and renders it into an image. paint() works in page points
 * and stacks the layers from the ground up, so later ones cover earlier ones. render() maps those
 * points onto the pixels and reports failure by returning no image.
 */
#include "Export/ExportPage.h"

#include "Drawing/GiftPainter.h"
#include "Drawing/PaperLook.h"
#include "Drawing/PaperPainter.h"
#include "Drawing/SheetHeader.h"
#include "Drawing/Signature.h"
#include "Drawing/StickerGlyph.h"
#include "Model/Sheet.h"
#include "Support/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

void paintGifts(QPainter &painter, const WishList &list, const ExportPage::Pictures &pictures, const QColor &ink)
{
    for (const WishItem &item : list.items) {
        // Width 100 at aspect 2 gives height 50. The floor of 0.05 avoids a division by zero and
        // caps the height at 20 times the width.
        const double height = item.width / std::max(0.05, item.imageAspect);
        painter.save();
        painter.translate(item.center.x - item.width / 2, item.center.y - height / 2);
        const std::optional<QImage> picture = pictures ? pictures(item.imageFile) : std::nullopt;
        // A picture that cannot be had is passed as a null pointer; the gift is still painted. The
        // pointer is into the local optional, valid only during this call.
        paintGift(painter, item, picture ? &*picture : nullptr, ink, 1, GiftPose::resting());
        painter.restore();
    }
}

void paintStickers(QPainter &painter, const WishList &list)
{
    for (const Sticker &sticker : list.stickers) {
        painter.save();
        // Turned about its own centre, which stays on the stored one.
        painter.translate(sticker.center.x, sticker.center.y);
        painter.rotate(sticker.rotation);
        StickerGlyph::paint(painter, sticker.kind, QPointF(0, 0), sticker.size);
        painter.restore();
    }
}

} // namespace

namespace ExportPage {

void paint(QPainter &painter, const WishList &list, const Pictures &pictures)
{
    const QSizeF page(Sheet::width, Sheet::height);
    const QColor ink = PaperLook::ink(list.paper).toQColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(QRect(0, 0, int(Sheet::width), int(Sheet::height)));
    painter.fillRect(QRectF(QPointF(0, 0), page), Color::festiveRed.toQColor());
    PaperPainter::paint(painter, list.paper, page, 0);
    SheetHeader::paint(painter, SheetHeader::layout(list.title, list.greeting, list.message, 1), ink);
    paintGifts(painter, list, pictures, ink);
    paintStickers(painter, list);
    Signature::paint(painter, Signature::layout(list.signature, 1), ink);
    painter.restore();
}

QSize pixelSize(double k)
{
    return QSize(qRound(Sheet::width * k), qRound(Sheet::height * k));
}

int dotsPerMeter(double k)
{
    // A point is 1/72 inch and an inch 0.0254 m: k = 2 gives 144 / 0.0254, rounded to 5669.
    return qRound(72 * k / 0.0254);
}

std::optional<QImage> render(const WishList &list, double k, const Pictures &pictures)
{
    // The finite test also rejects NaN, which would pass both comparisons.
    if (!std::isfinite(k) || k <= 0 || k > 16)
        return std::nullopt;
    QImage image(pixelSize(k), QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    QPainter painter(&image);
    if (!painter.isActive())
        return std::nullopt;
    // Scaled by the rounded pixel size, not by k, so the page reaches the last row and column. The
    // image starts uninitialised, and an uncovered edge would show stray pixels.
    painter.scale(double(image.width()) / Sheet::width, double(image.height()) / Sheet::height);
    paint(painter, list, pictures);
    // Ended explicitly so that drawing is finished, and a failure noticed, before the image is
    // handed out.
    if (!painter.end())
        return std::nullopt;
    return image;
}

} // namespace ExportPage
