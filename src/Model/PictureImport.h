#pragma once

#include "Import/CutoutMaker.h"
#include "Import/ImageIntake.h"
#include "Model/PictureReading.h"
#include "Model/PicturesUnderWay.h"
#include "Model/Point.h"
#include "Support/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ImageCache;
class ListStore;
class QMimeData;

// Turns what a drop, a paste, the wand or the open panel offers into new gifts on the open list:
// the intake finds the picture, workers decode it, the cut-out finds its subject, then the store
// places the gift and commits it. Runs on the GUI thread; the work in between leaves it and comes
// back before touching the store or the picture cache. Every picture is held until its gift is placed,
// so that quitting keeps it (PictureImport_Quit.cpp).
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
        // Where a picture that cannot wait for its cut-out at quit is kept (Storage::saveImage); may be
        // empty: such a picture is then lost.
        CutoutMaker::ImageSaver saveImage;
    };

    // Several files imported at once: each starts this much after the one before, this far off it.
    static constexpr Scheduler::Duration importStagger{350};
    static constexpr double importOffset = 28;
    // The longest the quit waits for the cut-outs under way: several photographs on one core.
    static constexpr std::chrono::milliseconds quitWait{4000};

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

    // At quit, on the GUI thread, its event loop over (the session may end the process once this
    // returns): the pictures under way are waited for, at most longest, and their gifts placed as they
    // come; those still under way then, and those whose cut-out failed, are placed cut as the rough
    // rectangle. A picture from afar (a web address, a promised file) is not waited for until it is
    // decoded, as nothing of it is in hand before: the quit drops it, should the application go on (the
    // session asking for the data) it comes.
    void finishAtQuit(std::chrono::milliseconds longest = quitWait);
    // What a forced end adds to the list it puts in safety, from its own thread while the GUI thread is
    // stuck: a gift, cut as the rough rectangle, for each picture under way for that list.
    std::function<void(WishList &)> keptAtForcedEnd() const;

private:
    using Key = PicturesUnderWay::Key;
    using Picture = PicturesUnderWay::Picture;
    void resolved(Key key, std::optional<ImageIntake::Result> result);
    void startFileCutOuts(const QList<QUrl> &files, const std::vector<Key> &keys,
                          const QList<QImage> &pictures);
    void takeTurn(Key key);
    // finished runs once the outcome is handled.
    void cutOut(Key key, std::function<void()> finished);
    void cutDone(Key key, const CutoutMaker::Outcome &outcome);
    // The gift on the list open when the picture came, unless another is open or the sheet is full.
    void place(const Picture &picture, const CutoutMaker::Outcome &outcome);
    void addGift(const Picture &picture, const CutoutMaker::Prepared &prepared);
    // PictureImport_Quit.cpp
    void startEveryTurn();
    CutoutMaker::Outcome cutRoughly(const Picture &picture, const QImage &image) const;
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
    CutoutMaker::ImageSaver m_saveImage;
    std::shared_ptr<PicturesUnderWay> m_under = std::make_shared<PicturesUnderWay>();
    QHash<Key, Scheduler::Ticket> m_turns; // pictures of several files, waiting for their turn
    bool m_finishing = false;              // in finishAtQuit()
};
