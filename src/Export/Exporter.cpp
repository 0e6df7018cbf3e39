/*
 * Exports the current list as PNG or PDF, either as data for a caller that waits or as a file
 * saved in the background. The calling thread takes a snapshot through renderer(), the queue
 * renders, encodes and writes, and the result comes back as a Delivery, a closure that shows
 * toasts and opens the folder. Work on the queue must therefore leave the store alone and keep
 * such calls for the Delivery. The running count and the shared quitting flag tie these jobs to
 * the exporter's lifetime.
 */
#include "Export/Exporter.h"

#include "Export/ExportPage.h"
#include "Export/FileNames.h"
#include "Export/PageFiles.h"
#include "Export/PrintPanel.h"
#include "Export/SaveChooser.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Platform/DesktopServices.h"
#include "Platform/FileSystem.h"
#include "Support/FutureHandOff.h"
#include "Support/Journal.h"
#include "Support/Langue.h"
#include "Support/SerialQueue.h"

#include <QHash>
#include <QPointer>
#include <QPrinter>

namespace {

Exporter::Parts withDefaults(Exporter::Parts parts)
{
    Q_ASSERT(parts.store && parts.clipboard && parts.images && parts.saveChooser &&
             parts.printPanel && parts.shareChooser && parts.desktop && parts.shareFolder);
    // The journal is the one part filled in here when absent; note() calls it without checking.
    if (!parts.journal)
        parts.journal = [](const QString &message) { Journal::note([&] { return message; }); };
    return parts;
}

} // namespace

Exporter::Exporter(Parts parts, QObject *parent)
    : QObject(parent)
    , parts_(withDefaults(std::move(parts)))
{
    Q_ASSERT(parts_.queue);
}

Exporter::~Exporter()
{
    *quitting_ = true;
    // Jobs capture this, so the exporter cannot go before they end. The flag set first lets jobs
    // that have not started return an empty Delivery, leaving only the one under way to wait for.
    parts_.queue->wait();
}

QString Exporter::baseFileName() const
{
    return FileNames::baseFileName(parts_.store->list().title);
}

Exporter::PageRender Exporter::renderer() const
{
    // A copy, so edits made while the export runs do not reach the page. renderer() reads the
    // store and the cache, and so has to run on the caller's side, before the job is queued.
    const WishList list = parts_.store->list();
    if (parts_.render)
        return [render = parts_.render, list](double k) { return render(list, k); };
    // The pictures at their own size: those the cache holds so (a cut-out just made) taken here, the
    // others read by the export's own thread from readers made here; those known missing left out.
    QHash<QString, QImage> pictures;
    QHash<QString, std::function<QImage()>> readers;
    ImageCache &images = *parts_.images;
    for (const WishItem &item : list.items) {
        const QString &name = item.imageFile;
        // A file shared by several gifts is taken or read once.
        if (pictures.contains(name) || readers.contains(name) || images.missing().contains(name))
            continue;
        if (const QImage whole = images.whole(name); !whole.isNull())
            pictures.insert(name, whole);
        else
            readers.insert(name, images.fullReader(name));
    }
    // Mutable because the first call moves the readers' results into pictures and clears the
    // readers; a further call on the same closure renders without reading the files again.
    return [list, pictures, readers](double k) mutable {
        for (auto read = readers.cbegin(); read != readers.cend(); ++read)
            pictures.insert(read.key(), read.value()());
        readers.clear();
        return ExportPage::render(list, k, [&pictures](const QString &name) -> std::optional<QImage> {
            const auto found = pictures.constFind(name);
            // A reader that failed leaves a null image, which counts as no picture.
            if (found == pictures.constEnd() || found->isNull())
                return std::nullopt;
            return std::optional<QImage>(*found);
        });
    };
}

// Queues work and later runs the Delivery it returns. The busy count and running_ go up here and
// down again in the finish handler, so both must stay paired. Busy decides only whether the
// store's count changes; running_ counts the job either way. unmade is kept as a bare pointer
// until delivery and must outlive the job, as a string literal does.
void Exporter::inBackground(std::function<Delivery()> work, const char *unmade, Busy busy)
{
    ++running_;
    const int card = busy == Busy::shown ? 1 : 0;
    parts_.store->changeBusyCount(card);
    auto failed = [this, unmade](const QString &reason) -> Delivery {
        return [this, unmade, reason] {
            note(QStringLiteral("export : échec (") + reason + QLatin1Char(')'));
            parts_.store->showToast(Langue::texte(QString::fromUtf8(unmade)));
        };
    };
    QFuture<Delivery> future = parts_.queue->run(FutureHandOff::catching(
        [work = std::move(work), quitting = quitting_]() -> Delivery {
            // Checked when the job starts, not when it is queued; work already begun runs to its
            // end.
            return *quitting ? Delivery() : work();
        },
        std::move(failed)));
    FutureHandOff::whenFinished(future, this, [this, card](const Delivery &deliver) {
        --running_;
        parts_.store->changeBusyCount(-card);
        if (deliver)
            deliver();
        // Tested after the delivery, so an export started by it keeps idle() from being emitted
        // too early.
        if (running_ == 0)
            emit idle();
    });
}

void Exporter::note(const QString &message) const
{
    parts_.journal(message);
}

std::optional<QImage> Exporter::renderWaiting(double k)
{
    // On the export's thread, which reads the pictures; the caller waits.
    return parts_.queue->run([render = renderer(), k] { return render(k); }).result();
}

std::optional<QByteArray> Exporter::pngData(double k)
{
    const std::optional<QImage> image = renderWaiting(k);
    return image ? PageFiles::png(*image, k) : std::nullopt;
}

std::optional<QByteArray> Exporter::pdfData()
{
    const std::optional<QImage> image = renderWaiting(pdfScale);
    return image ? PageFiles::pdf(*image, baseFileName()) : std::nullopt;
}

bool Exporter::writePDF(const QString &path, QString *error)
{
    const std::optional<QByteArray> data = pdfData();
    // When no page could be made this returns false without touching error; only a failed write
    // can fill it.
    return data && FileSystem::writeAtomically(path, *data, error, FileSystem::Origin::chosen);
}

std::optional<QString> Exporter::askDestination(const QString &extension)
{
    return parts_.saveChooser->ask(baseFileName() + QLatin1Char('.') + extension, extension);
}

void Exporter::reveal(const QString &path)
{
    // The callback may come after the exporter is gone, hence the guarded pointer and the use of
    // self for its members.
    parts_.desktop->reveal(path, [self = QPointer<Exporter>(this), path] {
        if (!self)
            return;
        self->note(QStringLiteral("export : dossier impossible à ouvrir pour ") + path);
        self->parts_.store->showToast(
            Langue::texte(QStringLiteral("C'est enregistré, mais je n'arrive pas à ouvrir le dossier 😕")));
    });
}

// On the worker: writes a made file where the person chose, and says on the GUI thread how it went.
Exporter::Delivery Exporter::saveChosen(const QString &path, const std::optional<QByteArray> &data,
                                        const char *unmade, const char *saved)
{
    if (!data)
        return [this, unmade] { parts_.store->showToast(Langue::texte(QString::fromUtf8(unmade))); };
    QString error;
    if (!FileSystem::writeAtomically(path, *data, &error, FileSystem::Origin::chosen)) {
        return [this, error] {
            // The placeholder is filled after translation, so the lookup uses the fixed sentence
            // and not one that varies with the error.
            QString text = Langue::texte(QStringLiteral("Impossible d'enregistrer : %@"));
            parts_.store->showToast(text.replace(QStringLiteral("%@"), error));
        };
    }
    return [this, path, saved] {
        // The success toast comes before reveal(), whose own failure toast can then follow it: the
        // file is saved even if the folder does not open.
        parts_.store->showToast(Langue::texte(QString::fromUtf8(saved)));
        reveal(path);
    };
}

void Exporter::savePNG()
{
    // Asked before the snapshot is taken: a cancelled dialog costs nothing, and the export shows
    // the list as it is once the dialog closes.
    const std::optional<QString> path = askDestination(QStringLiteral("png"));
    if (!path)
        return;
    inBackground(
        [this, render = renderer(), path = *path]() -> Delivery {
            const std::optional<QImage> image = render(pngScale);
            return saveChosen(path, image ? PageFiles::png(*image, pngScale) : std::nullopt, imageUnmade,
                              "Liste enregistrée ✨");
        },
        imageUnmade);
}

void Exporter::savePDF()
{
    const std::optional<QString> path = askDestination(QStringLiteral("pdf"));
    if (!path)
        return;
    inBackground(
        [this, render = renderer(), title = baseFileName(), path = *path]() -> Delivery {
            const std::optional<QImage> image = render(pdfScale);
            return saveChosen(path, image ? PageFiles::pdf(*image, title) : std::nullopt, pdfUnmade,
                              "PDF enregistré ✨");
        },
        pdfUnmade);
}
