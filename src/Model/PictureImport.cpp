/*
 * Takes pictures from a pasteboard or a set of files through decoding, cut-out and placement to a
 * committed gift. Each picture is registered in m_under, and the asynchronous steps carry its key
 * rather than the picture: a step that no longer finds its key knows that the quit has dealt with
 * it, and stops. A pasted picture goes from importFrom through resolved to cutOut, files go
 * through startFileCutOuts and a staggered takeTurn, and both paths meet in cutDone and place.
 * Each busy(1) taken here is given back by one busy(-1) once the picture is placed or given up.
 */
#include "Model/PictureImport.h"
#include "Model/DiskWords.h"

#include "Import/PictureDecoder.h"
#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Model/ListStore.h"
#include "Model/SheetState.h"
#include "Support/Journal.h"
#include "Support/Langue.h"
#include "Support/TextRules.h"

#include <QFileInfo>
#include <QThread>
#include <utility>

namespace {

const QString lookingFailed = QStringLiteral("Oups ! Je n'ai pas trouvé d'image à découper ici.");

// What a request holds of its picture before it is resolved.
PicturesUnderWay::Picture pictureOf(const ImageIntake::Request &request)
{
    PicturesUnderWay::Picture picture;
    picture.hints = request.hints;
    // The first image and the first non-empty set of pasted candidates win; later ones of the same
    // kind are passed over. One request can fill both.
    for (const ImageIntake::Source &source : request.sources) {
        if (const auto *image = std::get_if<QImage>(&source); image && picture.decoded.isNull())
            picture.decoded = *image;
        else if (const auto *pasted = std::get_if<ImageIntake::PastedPicture>(&source);
                 pasted && picture.pasted.isEmpty())
            picture.pasted = pasted->candidates;
    }
    // front() needs at least one source. That source alone settles fromAfar: with a web address
    // first and an image second, the picture counts as from afar although decoded is already set,
    // and anyAtHand then goes by decoded.
    const ImageIntake::Source &first = request.sources.front();
    picture.fromAfar =
        !std::holds_alternative<QImage>(first) && !std::holds_alternative<ImageIntake::PastedPicture>(first);
    return picture;
}

// A file's name as the gift's title when it reads like words ("petit_train-bleu": "petit train bleu").
std::optional<QString> titleFromFile(const QUrl &file)
{
    // completeBaseName drops only the last suffix, so "petit.train.png" gives "petit.train".
    QString name = QFileInfo(file.toLocalFile()).completeBaseName();
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (TextRules::looksLikeWords(name))
        return name;
    return std::nullopt;
}

} // namespace

PictureImport::PictureImport(ListStore &store, ImageCache &images, Scheduler &scheduler, Parts parts,
                             QObject *parent)
    : QObject(parent), m_store(&store), m_images(images), m_scheduler(scheduler),
      m_journal(std::move(parts.journal)), m_fetch(std::move(parts.fetch)),
      m_resolve(std::move(parts.resolve)), m_cutOut(std::move(parts.cutOut)),
      m_readPictures(std::move(parts.readPictures)), m_pictureComing(std::move(parts.pictureComing)),
      m_saveImage(std::move(parts.saveImage))
{
    Q_ASSERT(m_fetch && m_resolve && m_cutOut && m_readPictures);
}

void PictureImport::expectPicture()
{
    if (m_pictureComing)
        m_pictureComing(Coming::soon);
}

void PictureImport::pictureThere()
{
    if (m_pictureComing)
        m_pictureComing(Coming::now);
}

void PictureImport::busy(int by)
{
    // m_store is a QPointer, so work that comes back after the store is gone changes no count.
    if (m_store)
        m_store->changeBusyCount(by);
}

void PictureImport::note(const QString &message) const
{
    if (m_journal)
        m_journal(message);
    else
        Journal::note([&] { return message; });
}

// ---- Intake ----------------------------------------------------------------------------------------

bool PictureImport::importFrom(const QMimeData *pasteboard, const std::optional<Point> &at,
                               ImageIntake::Options options)
{
    // A pasted picture is only checked here; resolving decodes it off the GUI thread.
    const std::optional<ImageIntake::Request> request =
        ImageIntake::request(pasteboard, options, m_fetch);
    if (!request || !m_store)
        return false;
    if (!request->files.isEmpty()) {
        importFiles(request->files, at, request->hints);
        return true;
    }
    pictureThere();
    Picture picture = pictureOf(*request);
    picture.listID = m_store->list().id;
    picture.at = at;
    // Registered before m_resolve starts, as resolved looks the picture up by this key and a quit
    // in between has to find it.
    const Key key = m_under->add(std::move(picture));
    busy(1);
    QPointer<PictureImport> self(this);
    m_resolve(*request, this, [self, key](std::optional<ImageIntake::Result> result) {
        if (self)
            self->resolved(key, std::move(result));
    });
    return true;
}

void PictureImport::resolved(Key key, std::optional<ImageIntake::Result> result)
{
    if (!m_under->find(key)) { // kept by the quit already
        // Gives back the busy taken in importFrom. The failure below does the same, and a
        // successful resolve passes the duty to the callback given to cutOut.
        busy(-1);
        return;
    }
    if (!result) {
        note(QStringLiteral("aucune image trouvée dans ce qui est collé ou lâché"));
        if (m_store)
            m_store->showToast(Langue::texte(lookingFailed));
        // Left registered, a pasted picture would still count as at hand and make finishAtQuit
        // wait until its deadline.
        m_under->remove(key);
        busy(-1);
        return;
    }
    // Has to come before cutOut, which fetches its own copy of the entry and hands on the decoded
    // image found there.
    m_under->setDecoded(key, result->image, result->hints);
    QPointer<PictureImport> self(this);
    cutOut(key, [self] {
        if (self)
            self->busy(-1);
    });
}

// ---- Files -----------------------------------------------------------------------------------------

void PictureImport::importFiles(const QList<QUrl> &files, const std::optional<Point> &at,
                                const ImageIntake::Hints &hints)
{
    if (!m_store)
        return;
    pictureThere();
    PictureReading::Readers readers;
    readers.reserve(std::size_t(files.size()));
    std::vector<Key> keys;
    keys.reserve(std::size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QUrl &url = files.at(i);
        // Readers may run on worker threads, so each captures only its own copy of the address and
        // nothing of the import. A null image stands for whatever cannot be read.
        readers.push_back([url] {
            if (!url.isLocalFile())
                return QImage();
            return PictureDecoder::decodeFile(url.toLocalFile()).value_or(QImage());
        });
        // Each file keeps its place: the later ones keep their delays and offsets.
        Picture picture;
        picture.listID = m_store->list().id;
        // With at (100, 50), the third file (i = 2) gets (156, 106). Without at, no point is set
        // and the choice is left to the placement.
        if (at)
            picture.at = Point{at->x + importOffset * double(i), at->y + importOffset * double(i)};
        picture.hints = hints;
        if (!picture.hints.title)
            picture.hints.title = titleFromFile(url);
        // With the path kept, the quit can decode the file itself if the reading has not come
        // back.
        if (url.isLocalFile())
            picture.file = url.toLocalFile();
        // keys runs parallel to files: startFileCutOuts pairs key, address and picture by index.
        keys.push_back(m_under->add(std::move(picture)));
    }
    QPointer<PictureImport> self(this);
    PictureReading::read(
        m_readPictures, std::move(readers), this,
        [self](int by) {
            if (self)
                self->busy(by);
        },
        [self, files, keys](const QList<QImage> &pictures) {
            if (self)
                self->startFileCutOuts(files, keys, pictures);
        });
}

void PictureImport::startFileCutOuts(const QList<QUrl> &files, const std::vector<Key> &keys,
                                     const QList<QImage> &pictures)
{
    QPointer<PictureImport> self(this);
    bool unreadable = false;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Key key = keys[std::size_t(i)];
        const std::optional<Picture> picture = m_under->find(key);
        if (!picture)
            continue; // kept by the quit meanwhile
        const QImage image = pictures.value(i);
        if (image.isNull()) {
            unreadable = true;
            note(QStringLiteral("image illisible : ") + files.at(i).fileName());
            m_under->remove(key);
            continue;
        }
        m_under->setDecoded(key, image, picture->hints);
        // One busy for each readable file, given back after its cut-out. PictureReading::read
        // releases its own only once this method has returned, so the count does not touch zero in
        // between: from 0, three files read on workers go 1, 4, 3, then down to 0 one by one.
        busy(1);
        // The delay grows with the index, so the third file starts after 700 ms even if the second
        // was unreadable. The ticket is kept so that startEveryTurn can cancel the wait and start
        // the turn at quit.
        m_turns.insert(key, m_scheduler.schedule(
                                importStagger * i,
                                [self, key] {
                                    if (self)
                                        self->takeTurn(key);
                                },
                                Qt::PreciseTimer));
    }
    // One message for the whole batch, however many files failed; the journal names each.
    if (unreadable && m_store)
        m_store->showToast(Langue::texte(lookingFailed));
}

void PictureImport::takeTurn(Key key)
{
    // The turn is struck off before the cut-out starts, so startEveryTurn cannot start the same
    // picture a second time.
    m_turns.remove(key);
    QPointer<PictureImport> self(this);
    cutOut(key, [self] {
        if (self)
            self->busy(-1);
    });
}

// ---- Cut-out and placement -------------------------------------------------------------------------

void PictureImport::cutOut(Key key, std::function<void()> finished)
{
    const std::optional<Picture> picture = m_under->find(key);
    if (!picture) { // kept by the quit meanwhile
        // Still has to run here, or the busy taken by the caller would never be given back.
        finished();
        return;
    }
    QPointer<PictureImport> self(this);
    m_cutOut(picture->decoded, this,
             [self, key, finished = std::move(finished)](const CutoutMaker::Outcome &outcome) {
                 if (!self)
                     return;
                 Q_ASSERT(QThread::currentThread() == self->thread());
                 // Comes before finished, so the busy count drops only after the gift is on the
                 // sheet or given up.
                 self->cutDone(key, outcome);
                 finished();
             });
}

void PictureImport::cutDone(Key key, const CutoutMaker::Outcome &outcome)
{
    const std::optional<Picture> picture = m_under->find(key);
    if (!picture)
        return; // kept by the quit already: this picture file is left to the sweep
    // At quit a failed cut-out is tried once more as the rough rectangle: the picture is not dropped.
    if (m_finishing && std::holds_alternative<CutoutMaker::Failure>(outcome))
        place(*picture, cutRoughly(*picture, picture->decoded));
    else
        place(*picture, outcome);
    // Only once its gift is on the sheet: a forced end meanwhile finds it on the list or here.
    m_under->remove(key);
}

void PictureImport::place(const Picture &picture, const CutoutMaker::Outcome &outcome)
{
    if (!m_store)
        return;
    const QString name = PicturesUnderWay::nameOf(picture);
    // Failure is tested first, so a failed cut-out is reported even when another list has been
    // opened meanwhile.
    if (const auto *failure = std::get_if<CutoutMaker::Failure>(&outcome)) {
        if (failure->kind == CutoutMaker::Failure::Kind::writeError) {
            // The disk refused the picture: it is named, in the words of a refused save.
            note(QStringLiteral("découpage non enregistré : ") + failure->message);
            m_store->showToast(diskRefusal(FileSystem::causeOf(failure->code)));
        } else {
            m_store->showToast(Langue::texte(QStringLiteral("Cette image ne veut pas se laisser découper 😕")));
        }
    } else if (m_store->list().id != picture.listID) {
        // Another list is open now: the gift is not put there; its picture is left to the sweep.
        note(QStringLiteral("cadeau non ajouté, une autre liste est ouverte : ") + name);
    } else if (m_store->list().items.size() >= ListCoding::Limits::sheetGifts) {
        // A list file holding more would be refused: the picture is left to the sweep.
        m_store->showToast(Langue::texte(
            QStringLiteral("Ta feuille est pleine ! Enlève un cadeau pour en coller un autre.")));
        note(QStringLiteral("cadeau non ajouté, la feuille est pleine : ") + name);
    } else {
        const auto &prepared = std::get<CutoutMaker::Prepared>(outcome);
        // Cached before the commit, so that the image can be found under its file name as soon as
        // the list holds the gift.
        m_images.insert(prepared.fileName, prepared.image);
        addGift(picture, prepared);
    }
}

void PictureImport::addGift(const Picture &picture, const CutoutMaker::Prepared &prepared)
{
    const WishItem item =
        PicturesUnderWay::gift(picture, prepared, m_store->placeGift(prepared.aspect, picture.at));
    SheetState &sheet = m_store->sheet();
    sheet.addFresh(item.id);
    sheet.setSelection(std::nullopt, AnimationSpec::none());
    // The edit borrows item by reference, so commit must run it before this method returns.
    m_store->commit(Langue::texte(QStringLiteral("Ajouter un cadeau")), AnimationSpec::none(),
                    [&item](WishList &list) { list.items.push_back(item); });
    note(QStringLiteral("cadeau ajouté : ") + (item.title.isEmpty() ? QStringLiteral("(sans nom)") : item.title));
}
