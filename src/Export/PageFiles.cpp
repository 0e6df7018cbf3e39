#include "Export/PageFiles.h"

#include "Export/ExportPage.h"
#include "Model/Sheet.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

void describe(QImage &image, double k)
{
    image.setDotsPerMeterX(ExportPage::dotsPerMeter(k));
    image.setDotsPerMeterY(ExportPage::dotsPerMeter(k));
}

} // namespace

namespace PageFiles {

std::optional<QByteArray> encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> png(QImage page, double k)
{
    // Set once the painting is over: fonts on the image are sized with its resolution.
    describe(page, k);
    // A light zlib level: a third of the default's time for a file about a fifth larger.
    return encode(page, "png", 70);
}

std::optional<QByteArray> pdf(const QImage &page, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(Sheet::width, Sheet::height), QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer.setResolution(72);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Hollyquill"));
    QPainter painter(&writer);
    if (!painter.isActive())
        return std::nullopt;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRectF(0, 0, Sheet::width, Sheet::height), page);
    if (!painter.end())
        return std::nullopt;
    return bytes;
}

std::optional<Clip> clip(QImage page, double k)
{
    // The PNG claims no page size (one pixel per point); the TIFF describes the 600 × 848 point page.
    describe(page, 1);
    std::optional<QByteArray> png = encode(page, "png");
    if (!png)
        return std::nullopt;
    QImage described = page;
    describe(described, k);
    return Clip{page, *png, encode(described, "tiff")};
}

} // namespace PageFiles
