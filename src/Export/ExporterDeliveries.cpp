// The clipboard image and the print job.
#include "Export/Exporter.h"

#include "Export/ExportPage.h"
#include "Export/PrintPanel.h"
#include "Import/ClipboardWatcher.h"
#include "Model/ListStore.h"
#include "Model/Sheet.h"
#include "Support/Langue.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>

namespace {

std::optional<QByteArray> encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace

void Exporter::copyImage()
{
    std::optional<QImage> image = render(copyScale);
    if (!image)
        return;
    // The PNG claims no page size (one pixel per point); the TIFF describes the 600 × 848 point page.
    image->setDotsPerMeterX(ExportPage::dotsPerMeter(1));
    image->setDotsPerMeterY(ExportPage::dotsPerMeter(1));
    const std::optional<QByteArray> png = encode(*image, "png");
    if (!png)
        return;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), *png);
    QImage page = *image;
    page.setDotsPerMeterX(ExportPage::dotsPerMeter(copyScale));
    page.setDotsPerMeterY(ExportPage::dotsPerMeter(copyScale));
    if (const std::optional<QByteArray> tiff = encode(page, "tiff"))
        data->setData(QStringLiteral("image/tiff"), *tiff);
    data->setImageData(*image);
    // The clipboard takes the data over and replaces what it held; its counter moves at once, so
    // the wand is told about our copy before any of its ticks can run.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    services_.clipboard->ignored.insert(services_.clipboard->currentChangeCount());
    services_.store->showToast(
        Langue::texte(QStringLiteral("Image copiée ! Colle-la dans un message ou sur un réseau social 📋")));
}

QPrinter &Exporter::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void Exporter::printList()
{
    const std::optional<QImage> image = render(printScale);
    if (!image)
        return;
    QPrinter &target = printer();
    target.setPageMargins(QMarginsF(printMargin, printMargin, printMargin, printMargin), QPageLayout::Point);
    target.setDocName(baseFileName());
    if (!services_.printPanel->exec(target))
        return;
    QPainter painter(&target);
    if (!painter.isActive())
        return;
    // The painter's origin is the top-left corner of the area inside the margins.
    const QRectF area(QPointF(0, 0), QSizeF(target.pageLayout().paintRectPixels(target.resolution()).size()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(PrintLayout::fitCentered(QSizeF(Sheet::width, Sheet::height), area), *image);
    painter.end();
}
