#include "Export/Exporter.h"

#include "Export/ExportPage.h"
#include "Export/FileNames.h"
#include "Export/PrintPanel.h"
#include "Export/SaveChooser.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Sheet.h"
#include "Platform/DesktopServices.h"
#include "Platform/DropFolder.h"
#include "Platform/FileSystem.h"
#include "Support/Journal.h"
#include "Support/Langue.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>

namespace {

Exporter::Services withDefaults(Exporter::Services services)
{
    Q_ASSERT(services.store && services.clipboard && services.images);
    if (!services.render) {
        ImageCache *images = services.images;
        services.render = [images](const WishList &list, double k) {
            return ExportPage::render(list, k, [images](const QString &name) { return images->image(name); });
        };
    }
    if (!services.saveChooser)
        services.saveChooser = std::make_shared<DialogSaveChooser>(services.window);
    if (!services.printPanel)
        services.printPanel = std::make_shared<DialogPrintPanel>(services.window);
    if (!services.shareChooser)
        services.shareChooser = std::make_shared<MenuShareChooser>();
    if (!services.desktop)
        services.desktop = std::make_shared<LinuxDesktopServices>();
    if (!services.shareFolder)
        services.shareFolder = [] { return DropFolder::privateFolder(QStringLiteral("Hollyquill-Partage")); };
    if (!services.journal)
        services.journal = [](const QString &message) { Journal::note([&] { return message; }); };
    return services;
}

std::optional<QByteArray> encodePNG(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A light zlib level: a third of the default's time for a file about a fifth larger.
    writer.setQuality(70);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace

Exporter::Exporter(Services services, QObject *parent)
    : QObject(parent)
    , services_(withDefaults(std::move(services)))
{
}

Exporter::~Exporter() = default;

QString Exporter::baseFileName() const
{
    return FileNames::baseFileName(services_.store->list().title);
}

std::optional<QImage> Exporter::render(double k) const
{
    return services_.render(services_.store->list(), k);
}

void Exporter::note(const QString &message) const
{
    services_.journal(message);
}

std::optional<QByteArray> Exporter::pngData(double k)
{
    std::optional<QImage> image = render(k);
    if (!image)
        return std::nullopt;
    // Set once the painting is over: fonts on the image are sized with its resolution.
    image->setDotsPerMeterX(ExportPage::dotsPerMeter(k));
    image->setDotsPerMeterY(ExportPage::dotsPerMeter(k));
    return encodePNG(*image);
}

std::optional<QByteArray> Exporter::pdfData()
{
    const std::optional<QImage> image = render(pdfScale);
    if (!image)
        return std::nullopt;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(Sheet::width, Sheet::height), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setResolution(72);
        writer.setTitle(baseFileName());
        writer.setCreator(QStringLiteral("Hollyquill"));
        QPainter painter(&writer);
        if (!painter.isActive())
            return std::nullopt;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::LosslessImageRendering);
        painter.drawImage(QRectF(0, 0, Sheet::width, Sheet::height), *image);
        if (!painter.end())
            return std::nullopt;
    }
    return bytes;
}

bool Exporter::writePDF(const QString &path, QString *error)
{
    const std::optional<QByteArray> data = pdfData();
    return data && FileSystem::writeAtomically(path, *data, error, FileSystem::Origin::chosen);
}

// Writes data where the person chose; a failure is told with what went wrong.
bool Exporter::saveChosen(const QString &path, const QByteArray &data)
{
    QString error;
    if (FileSystem::writeAtomically(path, data, &error, FileSystem::Origin::chosen))
        return true;
    QString text = Langue::texte(QStringLiteral("Impossible d'enregistrer : %@"));
    services_.store->showToast(text.replace(QStringLiteral("%@"), error));
    return false;
}

std::optional<QString> Exporter::askDestination(const QString &extension)
{
    return services_.saveChooser->ask(baseFileName() + QLatin1Char('.') + extension, extension);
}

void Exporter::reveal(const QString &path)
{
    services_.desktop->reveal(path, [self = QPointer<Exporter>(this), path] {
        if (!self)
            return;
        self->note(QStringLiteral("export : dossier impossible à ouvrir pour ") + path);
        self->services_.store->showToast(
            Langue::texte(QStringLiteral("C'est enregistré, mais je n'arrive pas à ouvrir le dossier 😕")));
    });
}

void Exporter::savePNG()
{
    const std::optional<QString> path = askDestination(QStringLiteral("png"));
    if (!path)
        return;
    const std::optional<QByteArray> data = pngData(pngScale);
    if (!data) {
        services_.store->showToast(Langue::texte(QStringLiteral("Impossible de fabriquer l'image 😕")));
        return;
    }
    if (!saveChosen(*path, *data))
        return;
    services_.store->showToast(Langue::texte(QStringLiteral("Liste enregistrée ✨")));
    reveal(*path);
}

void Exporter::savePDF()
{
    const std::optional<QString> path = askDestination(QStringLiteral("pdf"));
    if (!path)
        return;
    const std::optional<QByteArray> data = pdfData();
    if (!data) {
        services_.store->showToast(Langue::texte(QStringLiteral("Impossible de fabriquer le PDF 😕")));
        return;
    }
    if (!saveChosen(*path, *data))
        return;
    services_.store->showToast(Langue::texte(QStringLiteral("PDF enregistré ✨")));
    reveal(*path);
}
