#pragma once

#include "Import/CutoutMaker.h"
#include "Import/ImageIntake.h"
#include "Model/PictureReading.h"
#include "Model/Point.h"
#include "Support/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class ImageCache;
class ListStore;
class QMimeData;

// Turns what a drop, a paste, the wand or the open panel offers into new gifts on the open list:
// the intake finds the picture, workers decode it, the cut-out finds its subject, then the store
// places the gift and commits it. Runs on the GUI thread; the work in between leaves it and comes
// back before touching the store or the picture cache.
class PictureImport final : public QObject {
    Q_OBJECT
public:
    using CutOut = CutoutMaker::Prepare;
    enum class Coming { soon, now };

    // What the import works with. fetch, resolve, cutOut and readPictures are required (the
    // application's come from its services); journal defaults to the journal.
    struct Parts {
        std::function<void(const QString &)> journal; // Journal::note
        ImageIntake::Fetch fetch;     // web addresses and Firefox's promises
        ImageIntake::Resolve resolve; // ImageIntake::resolver with fetch
        CutOut cutOut;                // CutoutMaker::preparer into the storage, with a subject masker
        // Reads picture files elsewhere (PictureReading::onWorkers).
        PictureReading::Read readPictures;
        // Told that a picture may come (soon) or is there to be cut out (now), so that the cut-out gets
        // ready; may be empty.
        std::function<void(Coming)> pictureComing;
    };

    // Several files imported at once: each starts this much after the one before, this far off it.
    static constexpr Scheduler::Duration importStagger{350};
    static constexpr double importOffset = 28;

    // Not owned; all outlive the import. Cut-outs are cached in images.
    PictureImport(ListStore &store, ImageCache &images, Scheduler &scheduler, Parts parts,
                  QObject *parent = nullptr);

    // A picture may come (a drag over the sheet, the chooser opening): the cut-out gets ready. Every
    // import also says that its picture is there as it starts.
    void expectPicture();
    // What a drop, a paste or the wand offers: false when nothing usable (nothing started, nothing
    // shown); otherwise the import goes on after it returns. at is in sheet points.
    bool importFrom(const QMimeData *pasteboard, const std::optional<Point> &at, ImageIntake::Options options);
    // Picture files, each cut out in its own task; a file that is no readable picture is skipped,
    // journaled, and the import then says it found nothing to cut out.
    void importFiles(const QList<QUrl> &files, const std::optional<Point> &at, const ImageIntake::Hints &hints);

private:
    void resolved(std::optional<ImageIntake::Result> result, const std::optional<Point> &at, const QUuid &listID);
    void startFileCutOuts(const QList<QUrl> &files, const QList<QImage> &pictures, const std::optional<Point> &at,
                          const ImageIntake::Hints &hints, const QUuid &listID);
    // listID is the list open when the import began; finished runs once the outcome is handled.
    void cutOut(const QImage &picture, const std::optional<Point> &at, const ImageIntake::Hints &hints,
                const QUuid &listID, std::function<void()> finished);
    void cutDone(const CutoutMaker::Outcome &outcome, const std::optional<Point> &at,
                 const ImageIntake::Hints &hints, const QUuid &listID);
    void addGift(const CutoutMaker::Prepared &prepared, const std::optional<Point> &at,
                 const ImageIntake::Hints &hints);
    void busy(int by);
    void pictureThere();
    void note(const QString &message) const;

    QPointer<ListStore> m_store;
    ImageCache &m_images;
    Scheduler &m_scheduler;
    std::function<void(const QString &)> m_journal;
    ImageIntake::Fetch m_fetch;
    ImageIntake::Resolve m_resolve;
    CutOut m_cutOut;
    PictureReading::Read m_readPictures;
    std::function<void(Coming)> m_pictureComing;
};
