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

// A file's name as the gift's title when it reads like words ("petit_train-bleu": "petit train bleu").
std::optional<QString> titleFromFile(const QUrl &file)
{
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
      m_readPictures(std::move(parts.readPictures)), m_pictureComing(std::move(parts.pictureComing))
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
    const QUuid listID = m_store->list().id;
    busy(1);
    QPointer<PictureImport> self(this);
    m_resolve(*request, this, [self, at, listID](std::optional<ImageIntake::Result> result) {
        if (self)
            self->resolved(std::move(result), at, listID);
    });
    return true;
}

void PictureImport::resolved(std::optional<ImageIntake::Result> result, const std::optional<Point> &at,
                             const QUuid &listID)
{
    if (!result) {
        note(QStringLiteral("aucune image trouvée dans ce qui est collé ou lâché"));
        if (m_store)
            m_store->showToast(Langue::texte(lookingFailed));
        busy(-1);
        return;
    }
    QPointer<PictureImport> self(this);
    cutOut(result->image, at, result->hints, listID, [self] {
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
    for (const QUrl &url : files) {
        readers.push_back([url] {
            if (!url.isLocalFile())
                return QImage();
            return PictureDecoder::decodeFile(url.toLocalFile()).value_or(QImage());
        });
    }
    const QUuid listID = m_store->list().id;
    QPointer<PictureImport> self(this);
    PictureReading::read(
        m_readPictures, std::move(readers), this, [self](int by) { if (self) self->busy(by); },
        [self, files, at, hints, listID](const QList<QImage> &pictures) {
            if (self)
                self->startFileCutOuts(files, pictures, at, hints, listID);
        });
}

void PictureImport::startFileCutOuts(const QList<QUrl> &files, const QList<QImage> &pictures,
                                     const std::optional<Point> &at, const ImageIntake::Hints &hints,
                                     const QUuid &listID)
{
    QPointer<PictureImport> self(this);
    bool unreadable = false;
    for (qsizetype i = 0; i < files.size() && i < pictures.size(); ++i) {
        // A skipped file keeps its place: the later ones keep their delays and offsets.
        const QImage &picture = pictures.at(i);
        if (picture.isNull()) {
            unreadable = true;
            note(QStringLiteral("image illisible : ") + files.at(i).fileName());
            continue;
        }
        ImageIntake::Hints fileHints = hints;
        if (!fileHints.title)
            fileHints.title = titleFromFile(files.at(i));
        std::optional<Point> point;
        if (at)
            point = Point{at->x + importOffset * double(i), at->y + importOffset * double(i)};
        busy(1);
        m_scheduler.schedule(
            importStagger * i,
            [self, picture, point, fileHints, listID] {
                if (!self)
                    return;
                self->cutOut(picture, point, fileHints, listID, [self] {
                    if (self)
                        self->busy(-1);
                });
            },
            Qt::PreciseTimer);
    }
    if (unreadable && m_store)
        m_store->showToast(Langue::texte(lookingFailed));
}

// ---- Cut-out and placement -------------------------------------------------------------------------

void PictureImport::cutOut(const QImage &picture, const std::optional<Point> &at, const ImageIntake::Hints &hints,
                           const QUuid &listID, std::function<void()> finished)
{
    QPointer<PictureImport> self(this);
    m_cutOut(picture, this,
             [self, at, hints, listID, finished = std::move(finished)](const CutoutMaker::Outcome &outcome) {
                 if (!self)
                     return;
                 Q_ASSERT(QThread::currentThread() == self->thread());
                 self->cutDone(outcome, at, hints, listID);
                 finished();
             });
}

void PictureImport::cutDone(const CutoutMaker::Outcome &outcome, const std::optional<Point> &at,
                            const ImageIntake::Hints &hints, const QUuid &listID)
{
    if (!m_store)
        return;
    if (const auto *failure = std::get_if<CutoutMaker::Failure>(&outcome)) {
        if (failure->kind == CutoutMaker::Failure::Kind::writeError) {
            // The disk refused the picture: it is named, in the words of a refused save.
            note(QStringLiteral("découpage non enregistré : ") + failure->message);
            m_store->showToast(diskRefusal(FileSystem::causeOf(failure->code)));
        } else {
            m_store->showToast(Langue::texte(QStringLiteral("Cette image ne veut pas se laisser découper 😕")));
        }
    } else if (m_store->list().id != listID) {
        // Another list is open now: the gift is not put there; its picture is left to the sweep.
        note(QStringLiteral("cadeau non ajouté, une autre liste est ouverte : ") +
             hints.title.value_or(QStringLiteral("(sans nom)")));
    } else if (m_store->list().items.size() >= ListCoding::Limits::sheetGifts) {
        // A list file holding more would be refused: the picture is left to the sweep.
        m_store->showToast(Langue::texte(
            QStringLiteral("Ta feuille est pleine ! Enlève un cadeau pour en coller un autre.")));
        note(QStringLiteral("cadeau non ajouté, la feuille est pleine : ") +
             hints.title.value_or(QStringLiteral("(sans nom)")));
    } else {
        const auto &prepared = std::get<CutoutMaker::Prepared>(outcome);
        m_images.insert(prepared.fileName, prepared.image);
        addGift(prepared, at, hints);
    }
}

void PictureImport::addGift(const CutoutMaker::Prepared &prepared, const std::optional<Point> &at,
                            const ImageIntake::Hints &hints)
{
    const Placement::NewGift placement = m_store->placeGift(prepared.aspect, at);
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
    // Texts a list file could not hold: a price is cut, a link cut short would lead nowhere.
    item.price = hints.price.value_or(QString()).left(ListCoding::Limits::textLength);
    item.link = hints.link ? hints.link->toString(QUrl::FullyEncoded) : QString();
    if (item.link.size() > ListCoding::Limits::textLength)
        item.link.clear();
    item.addedAt = QDateTime::currentDateTimeUtc();

    SheetState &sheet = m_store->sheet();
    sheet.addFresh(item.id);
    sheet.setSelection(std::nullopt, AnimationSpec::none());
    m_store->commit(Langue::texte(QStringLiteral("Ajouter un cadeau")), AnimationSpec::none(),
                    [&item](WishList &list) { list.items.push_back(item); });
    note(QStringLiteral("cadeau ajouté : ") + (item.title.isEmpty() ? QStringLiteral("(sans nom)") : item.title));
}
