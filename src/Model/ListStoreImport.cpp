// ListStore: importing pictures, and reading pictures off the GUI thread.
#include "Import/PictureDecoder.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Support/FutureHandOff.h"
#include "Support/Langue.h"
#include "Support/TextRules.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <utility>

// ---- Reading pictures ------------------------------------------------------------------------------

ListStore::ReadPictures ListStore::readOnWorkers(QThreadPool *pool)
{
    // The returned function keeps the bare pool pointer, so the pool has to outlive it. mapped
    // gives its results in the order of the readers, whichever finishes first, and the callers
    // rely on that to match picture i with file i.
    return [pool](PictureReaders readers, QObject *context, std::function<void(QList<QImage>)> done) {
        QFuture<QImage> reading = QtConcurrent::mapped(
            pool, std::move(readers), [](const std::function<QImage()> &read) { return read(); });
        FutureHandOff::whenAllFinished(std::move(reading), context, std::move(done));
    };
}

// For work that is over when then returns: finished is called right after it, so the caller has no
// count to give back.
void ListStore::readPictures(PictureReaders readers, std::function<void(QList<QImage>)> then)
{
    readPictures(std::move(readers), [then = std::move(then)](QList<QImage> pictures, const std::function<void()> &finished) {
        then(std::move(pictures));
        finished();
    });
}

void ListStore::readPictures(PictureReaders readers, ReadThen then)
{
    // Read elsewhere, or handed on to work that finishes later: the busy bubble shows until then
    // says it is finished (unless it already is).
    enum class Wait { reading, counted, back };
    // Shared, because finished may run before or after this call returns. Read and finished at
    // once: reading goes straight to back and the count never moves. Read on workers: reading
    // becomes counted (+1) when this call ends, then back (-1) when the work is over.
    auto wait = std::make_shared<Wait>(Wait::reading);
    QPointer<ListStore> self(this);
    std::function<void()> finished = [self, wait] {
        // A second call finds back and does nothing, so the count cannot go down twice for one
        // reading.
        if (!self || *wait == Wait::back)
            return;
        // The state moves on before the count changes: busyCountChanged is emitted synchronously,
        // and a slot that came back here must find the work already over.
        const bool counted = *wait == Wait::counted;
        *wait = Wait::back;
        if (counted)
            self->changeBusyCount(-1);
    };
    auto handOn = [self, then = std::move(then), finished](QList<QImage> pictures) {
        if (!self)
            return;
        Q_ASSERT(QThread::currentThread() == self->thread());
        then(std::move(pictures), finished);
    };
    // Without a reading function the pictures are read here, one after the other, before this call
    // returns. With no readers, then still runs, with an empty list.
    if (!m_readPictures || readers.empty()) {
        QList<QImage> pictures;
        pictures.reserve(qsizetype(readers.size()));
        for (const auto &read : readers)
            pictures.append(read());
        handOn(std::move(pictures));
    } else {
        m_readPictures(std::move(readers), this, std::move(handOn));
    }
    // Still reading means that finished has not run: the pictures are on their way, or then passed
    // them to later work. After a reading that finished at once the state is back and nothing is
    // counted.
    if (*wait == Wait::reading) {
        *wait = Wait::counted;
        changeBusyCount(1);
    }
}

// ---- Importing pictures --------------------------------------------------------------------------

bool ListStore::importFrom(const QMimeData *pasteboard, const std::optional<Point> &at,
                           ImageIntake::Options options)
{
    // A pasted picture is only checked here; resolving decodes it off the GUI thread.
    const std::optional<ImageIntake::Request> request =
        ImageIntake::request(pasteboard, options | ImageIntake::Option::decodeLater, m_fetch);
    // False means that nothing here could be taken. True only means that work has started: a
    // picture that cannot be found is told later, by a toast.
    if (!request)
        return false;
    if (!request->files.isEmpty()) {
        importFiles(request->files, at, request->hints);
        return true;
    }
    // Taken now, since another list may be open when the picture arrives; cutOut compares it with
    // the list open then.
    const QUuid listID = m_list.id;
    // One count for the whole way. It is given back once, either below when no picture was found
    // or by the function handed to cutOut when the cutting ends.
    changeBusyCount(1);
    QPointer<ListStore> self(this);
    m_resolve(*request, this, [self, at, listID](std::optional<ImageIntake::Result> result) {
        if (!self)
            return;
        if (!result) {
            self->showToast(
                Langue::texte(QStringLiteral("Oups ! Je n'ai pas trouvé d'image à découper ici.")));
            self->changeBusyCount(-1);
            return;
        }
        self->cutOut(result->image, at, result->hints, listID, [self] {
            if (self)
                self->changeBusyCount(-1);
        });
    });
    return true;
}

void ListStore::importFiles(const QList<QUrl> &files, const std::optional<Point> &at,
                            const ImageIntake::Hints &hints)
{
    PictureReaders readers;
    readers.reserve(std::size_t(files.size()));
    for (const QUrl &url : files) {
        // A file that is not local or does not decode gives a null picture instead of being left
        // out, which keeps pictures and files at the same indexes. The url is captured by value
        // because the reader can run after this call has returned.
        readers.push_back([url] {
            if (!url.isLocalFile())
                return QImage();
            return PictureDecoder::decodeFile(url.toLocalFile()).value_or(QImage());
        });
    }
    const QUuid listID = m_list.id;
    QPointer<ListStore> self(this);
    // The cut-outs raise their own counts before the count of the reading is given back, so the
    // busy card does not blink between the two steps.
    readPictures(std::move(readers), [self, files, at, hints, listID](const QList<QImage> &pictures) {
        if (self)
            self->startFileCutOuts(files, pictures, at, hints, listID);
    });
}

void ListStore::startFileCutOuts(const QList<QUrl> &files, const QList<QImage> &pictures,
                                 const std::optional<Point> &at, const ImageIntake::Hints &hints,
                                 const QUuid &listID)
{
    QPointer<ListStore> self(this);
    for (qsizetype i = 0; i < files.size() && i < pictures.size(); ++i) {
        // A skipped file keeps its place: the later ones keep their delays and offsets.
        const QImage &picture = pictures.at(i);
        if (picture.isNull())
            continue;
        ImageIntake::Hints fileHints = hints;
        // A title that came with the import wins for every file. Otherwise the file name serves:
        // "ours_en-peluche.png" becomes "ours en peluche", kept only if it looks like words.
        if (!fileHints.title) {
            QString name = QFileInfo(files.at(i).toLocalFile()).completeBaseName();
            name.replace(QLatin1Char('_'), QLatin1Char(' '));
            name.replace(QLatin1Char('-'), QLatin1Char(' '));
            if (TextRules::looksLikeWords(name))
                fileHints.title = name;
        }
        // Files dropped together fan out from the drop point: the third one (i = 2) lands 2 ×
        // importOffset further on both axes. Without a drop point this stays empty and placeGift
        // looks for a spot.
        std::optional<Point> point;
        if (at)
            point = Point{at->x + importOffset * double(i), at->y + importOffset * double(i)};
        // Counted before the delay, so the wait for its turn is covered too; each file gives back
        // its own count.
        changeBusyCount(1);
        m_scheduler->schedule(
            importStagger * i,
            [self, picture, point, fileHints, listID] {
                if (!self)
                    return;
                self->cutOut(picture, point, fileHints, listID, [self] {
                    if (self)
                        self->changeBusyCount(-1);
                });
            },
            Qt::PreciseTimer);
    }
}

void ListStore::cutOut(const QImage &picture, const std::optional<Point> &at, const ImageIntake::Hints &hints,
                       const QUuid &listID, std::function<void()> finished)
{
    QPointer<ListStore> self(this);
    m_cutOut(picture, this,
             [self, at, hints, listID, finished = std::move(finished)](const CutoutMaker::Outcome &outcome) {
                 // With the store gone, finished is not called either: there is no count left to
                 // give back.
                 if (!self)
                     return;
                 Q_ASSERT(QThread::currentThread() == self->thread());
                 if (std::holds_alternative<CutoutMaker::Failure>(outcome)) {
                     self->showToast(
                         Langue::texte(QStringLiteral("Cette image ne veut pas se laisser découper 😕")));
                 } else if (self->m_list.id != listID) {
                     // Another list is open now: the gift is not put there; its picture is left to the sweep.
                     self->note(QStringLiteral("cadeau non ajouté, une autre liste est ouverte : ") +
                                hints.title.value_or(QStringLiteral("(sans nom)")));
                 } else {
                     const auto &prepared = std::get<CutoutMaker::Prepared>(outcome);
                     // The picture goes into the cache before the gift is added, because the
                     // commit in addCutout tells the views synchronously and they may draw the
                     // gift at once.
                     self->images().insert(prepared.fileName, prepared.image);
                     self->addCutout(prepared, at, hints);
                 }
                 // Reached after a failure, a changed list and an added gift alike; a path that
                 // skipped it would leave the busy card up.
                 finished();
             });
}

void ListStore::addCutout(const CutoutMaker::Prepared &prepared, const std::optional<Point> &at,
                          const ImageIntake::Hints &hints)
{
    // The spot is chosen while the new gift is not yet in the list, so it does not count as its
    // own neighbour.
    const Placement::NewGift placement = placeGift(prepared.aspect, at);
    WishItem item;
    item.id = QUuid::createUuid();
    item.imageFile = prepared.fileName;
    item.imageAspect = prepared.aspect;
    item.cutPolygon.reserve(prepared.polygon.size());
    for (const ScissorPath::Point &p : prepared.polygon)
        item.cutPolygon.push_back(Point{p.x, p.y});
    item.center = placement.center;
    item.width = placement.width;
    item.rotation = placement.rotation;
    item.tape = placement.tape;
    item.tapeAngle = placement.tapeAngle;
    item.tapeOffset = placement.tapeOffset;
    item.title = hints.title ? TextRules::cleanedGiftTitle(*hints.title) : QString();
    item.price = hints.price.value_or(QString());
    item.link = hints.link ? hints.link->toString(QUrl::FullyEncoded) : QString();
    item.addedAt = QDateTime::currentDateTimeUtc();

    // Marked as fresh before the commit, so that the views already know the gift is an entrance
    // when the new list reaches them.
    m_freshIDs.insert(item.id);
    emit freshIDsChanged(m_freshIDs, AnimationSpec::none());
    publishSelection(std::nullopt, AnimationSpec::none());
    commit(Langue::texte(QStringLiteral("Ajouter un cadeau")), AnimationSpec::none(),
           [&item](WishList &list) { list.items.push_back(item); });
    note(QStringLiteral("cadeau ajouté : ") +
         (item.title.isEmpty() ? QStringLiteral("(sans nom)") : item.title));
}

void ListStore::changeBusyCount(int by)
{
    // Each +1 needs its own -1 later, on every way the work can end.
    m_busyCount += by;
    emit busyCountChanged(m_busyCount);
}
