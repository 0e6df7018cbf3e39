// The share: the PNG in the private share folder, then the chooser of the desktop's services and ours.
#include "Export/Exporter.h"

#include "Export/ShareText.h"
#include "Model/ListStore.h"
#include "Platform/DesktopServices.h"
#include "Platform/FileSystem.h"
#include "Support/Langue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>

// The e-mail entry is added only when the desktop can compose, while the entry that opens the
// image is always there. Neither checks that the file exists: share writes it before it asks for
// these entries.
std::vector<ShareEntry> Exporter::desktopEntries(const QString &file, const QString &text)
{
    std::vector<ShareEntry> entries;
    // The entries capture this shared pointer, so the desktop services outlive the exporter if an
    // entry is still held.
    std::shared_ptr<DesktopServices> desktop = services_.desktop;
    if (desktop->canCompose()) {
        entries.push_back({Langue::texte(QStringLiteral("E-mail…")), QStringLiteral("mail-message-new"),
                           [desktop, text, file] { desktop->compose(text, file); }});
    }
    // Opening needs only desktop and file, so it is tried even when the exporter is gone; the
    // guarded pointer is needed only to journal and toast a failure.
    entries.push_back({Langue::texte(QStringLiteral("Ouvrir l'image")), QStringLiteral("image-x-generic"),
                       [self = QPointer<Exporter>(this), desktop, file] {
                           if (desktop->open(file) || !self)
                               return;
                           self->note(QStringLiteral("partage : image impossible à ouvrir : ") + file);
                           self->services_.store->showToast(
                               Langue::texte(QStringLiteral("Je n'arrive pas à ouvrir l'image 😕")));
                       }});
    return entries;
}

std::vector<ShareEntry> Exporter::extraEntries()
{
    const QPointer<Exporter> self(this);
    // Binds one of the exporter's operations to an entry that does nothing once the exporter has
    // been destroyed.
    auto call = [self](void (Exporter::*operation)()) {
        return [self, operation] {
            if (self)
                (self.data()->*operation)();
        };
    };
    return {
        {Langue::texte(QStringLiteral("Copier l'image")), QStringLiteral("edit-copy"), call(&Exporter::copyImage)},
        {Langue::texte(QStringLiteral("Enregistrer en PNG…")), QStringLiteral("image-x-generic"),
         call(&Exporter::savePNG)},
        {Langue::texte(QStringLiteral("Enregistrer en PDF…")), QStringLiteral("application-pdf"),
         call(&Exporter::savePDF)},
    };
}

void Exporter::share(const std::optional<QRect> &anchor, QWidget *window)
{
    note(QStringLiteral("partage : on fabrique l'image"));
    QElapsedTimer clock;
    clock.start();
    // The call waits here for the PNG, so the chooser appears only once the picture exists.
    const std::optional<QByteArray> data = pngData(shareScale);
    // Nanoseconds become seconds with two decimals: 1,234,000,000 is noted as 1.23 s.
    note(QStringLiteral("partage : image prête (") + QString::number(double(clock.nsecsElapsed()) / 1e9, 'f', 2) +
         QStringLiteral(" s)"));
    if (!data) {
        services_.store->showToast(Langue::texte(QString::fromUtf8(imageUnmade)));
        return;
    }
    const std::optional<QString> folder = services_.shareFolder();
    // No straight apostrophe in the shared file's name: some mailers get it inside single quotes.
    const QString name = baseFileName().replace(QLatin1Char('\''), QChar(0x2019)) + QStringLiteral(".png");
    const QString file = folder ? QDir(*folder).filePath(name) : QString();
    // Without a folder the test stops before the write, so the empty path is never used. A missing
    // folder and a failed write end in the same toast.
    if (!folder || !FileSystem::writeAtomically(file, *data)) {
        services_.store->showToast(Langue::texte(QStringLiteral("Impossible de préparer l'envoi 😕")));
        return;
    }
    const QString text = ShareText::make(services_.store->list());
    pickerDelegate_ = std::make_unique<SharePickerDelegate>(extraEntries(), services_.journal);
    ShareRequest request;
    request.file = file;
    request.text = text;
    request.entries = pickerDelegate_->entries(desktopEntries(file, text));
    request.at = ShareAnchor::position(anchor, window);
    request.parent = window;
    // A plain pointer: the exporter keeps the delegate until the next share replaces it.
    request.delegate = pickerDelegate_.get();
    if (services_.shareChooser->show(request))
        note(QStringLiteral("partage : menu affiché"));
}
