// The clipboard image and the print job.
#include "Export/Exporter.h"

#include "Export/PageFiles.h"
#include "Export/PrintPanel.h"
#include "Import/ClipboardWatcher.h"
#include "Model/ListStore.h"
#include "Model/Sheet.h"
#include "Support/Langue.h"

#include <QMimeData>
#include <QPainter>
#include <QPrinter>

void Exporter::copyImage()
{
    inBackground(
        [this, render = renderer()]() -> Delivery {
            const std::optional<QImage> image = render(copyScale);
            std::optional<PageFiles::Clip> clip = image ? PageFiles::clip(*image, copyScale) : std::nullopt;
            if (!clip)
                return {};
            return [this, clip = std::move(*clip)] {
                auto *data = new QMimeData;
                data->setData(QStringLiteral("image/png"), clip.png);
                if (clip.tiff)
                    data->setData(QStringLiteral("image/tiff"), *clip.tiff);
                data->setImageData(clip.image);
                // The clipboard takes the data over and replaces what it held; its counter moves at once, so
                // the wand is told about our copy before any of its ticks can run.
                parts_.putOnClipboard(data);
                parts_.clipboard->ignored.insert(parts_.clipboard->currentChangeCount());
                parts_.store->showToast(Langue::texte(
                    QStringLiteral("Image copiée ! Colle-la dans un message ou sur un réseau social 📋")));
            };
        },
        imageUnmade);
}

QPrinter &Exporter::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void Exporter::printList()
{
    inBackground(
        [this, render = renderer(), title = baseFileName()]() -> Delivery {
            const std::optional<QImage> image = render(printScale);
            if (!image)
                return {};
            return [this, page = *image, title] { printPage(page, title); };
        },
        imageUnmade);
}

// The panel on the GUI thread; the job is drawn on the worker, which a later print waits for before
// its panel opens on the same printer.
void Exporter::printPage(const QImage &page, const QString &title)
{
    QPrinter &target = printer();
    target.setPageMargins(QMarginsF(printMargin, printMargin, printMargin, printMargin), QPageLayout::Point);
    target.setDocName(title);
    if (!parts_.printPanel->exec(target))
        return;
    inBackground(
        [printer = &target, page]() -> Delivery {
            QPainter painter(printer);
            if (!painter.isActive())
                return {};
            // The painter's origin is the top-left corner of the area inside the margins.
            const QRectF area(QPointF(0, 0),
                              QSizeF(printer->pageLayout().paintRectPixels(printer->resolution()).size()));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setRenderHint(QPainter::LosslessImageRendering);
            painter.drawImage(PrintLayout::fitCentered(QSizeF(Sheet::width, Sheet::height), area), page);
            painter.end();
            return {};
        },
        imageUnmade);
}
