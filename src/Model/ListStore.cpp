#include "Model/ListStore.h"

#include "App/Journal.h"
#include "Import/PictureDecoder.h"
#include "Import/WebFetcher.h"
#include "Model/ImageCache.h"
#include "Model/Storage.h"
#include "Support/TextRules.h"
#include "Platform/GrabCutMasker.h"
#include "Support/Langue.h"
#include "Support/SoundBoard.h"

#include <QFileInfo>
#include <QThread>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double sheetWidth = 600;
constexpr double sheetHeight = 848;

// Centres moved by a nudge stay this far inside the sheet.
constexpr double nudgeMargin = 12;

// Where free spots are looked for.
constexpr double areaLeft = 36;
constexpr double areaRight = 564;
constexpr double areaTop = 228;
constexpr double areaBottom = 768;
constexpr double bottomKeptFree = 44;
constexpr double giftBand = 44; // added to every gift's half height
constexpr int candidates = 140;

template <typename Element>
typename std::vector<Element>::iterator firstWithId(std::vector<Element> &elements, const QUuid &id)
{
    return std::find_if(elements.begin(), elements.end(), [&](const Element &e) { return e.id == id; });
}

// Cut-outs written into that storage, the subject found by GrabCut.
std::function<void(const QImage &, QObject *, std::function<void(const CutoutMaker::Outcome &)>)>
defaultCutOut(Storage *storage)
{
    static const std::shared_ptr<const SubjectMasker> masker = std::make_shared<const GrabCutMasker>();
    return [storage](const QImage &picture, QObject *context,
                     std::function<void(const CutoutMaker::Outcome &)> done) {
        CutoutMaker::Tools tools{[storage](const QByteArray &data, const QString &extension) {
                                     return storage->saveImage(data, extension);
                                 },
                                 masker};
        CutoutMaker::prepare(picture, std::move(tools), context, std::move(done));
    };
}

Point nudged(Point center, Point by)
{
    return {std::min(std::max(center.x + by.x, nudgeMargin), sheetWidth - nudgeMargin),
            std::min(std::max(center.y + by.y, nudgeMargin), sheetHeight - nudgeMargin)};
}

} // namespace

// ---- Undo ----------------------------------------------------------------------------------------

// One step: the list on the other side of it. Undoing keeps the list it leaves for the redo, and
// redoing keeps the one it leaves for the next undo.
class ListStore::UndoStep final : public QUndoCommand {
public:
    UndoStep(ListStore *store, WishList before, const QString &actionName)
        : m_store(store), m_other(std::move(before))
    {
        setText(actionName);
    }

    void undo() override { swap(); }

    void redo() override
    {
        if (!m_pushed) {
            m_pushed = true; // push() redoes what the commit already did
            return;
        }
        swap();
    }

private:
    void swap()
    {
        if (!m_store)
            return;
        WishList leaving = m_store->m_list;
        m_store->restore(std::move(m_other));
        m_other = std::move(leaving);
    }

    QPointer<ListStore> m_store;
    WishList m_other;
    bool m_pushed = false;
};

// ---- Creation ------------------------------------------------------------------------------------

ListStore::ListStore(QObject *parent) : ListStore(Services{}, parent) {}

ListStore::ListStore(Services services, QObject *parent)
    : QObject(parent), m_storage(services.storage ? services.storage : &Storage::shared()),
      m_scheduler(services.scheduler ? std::move(services.scheduler) : std::make_shared<TimerScheduler>()),
      m_random(services.random ? std::move(services.random) : std::make_shared<SystemRandom>()),
      m_play(std::move(services.play)), m_journal(std::move(services.journal)), m_images(services.images),
      m_fetch(std::move(services.fetch)), m_resolve(std::move(services.resolve)),
      m_cutOut(std::move(services.cutOut))
{
    if (!m_fetch)
        m_fetch = [](const QUrl &url, QObject *context, PageScraper::FetchDone done) {
            WebFetcher::shared().fetchImage(url, context, std::move(done));
        };
    if (!m_resolve)
        m_resolve = [fetch = m_fetch](const ImageIntake::Request &request, QObject *context,
                                      ImageIntake::ResolveDone done) {
            ImageIntake::resolve(request, context, std::move(done), fetch);
        };
    if (!m_cutOut)
        m_cutOut = defaultCutOut(m_storage);
    m_list = m_storage->loadCurrent();
    m_base = m_list;
}

ListStore::~ListStore()
{
    m_scheduler->cancel(m_autosave);
    m_scheduler->cancel(m_toastHiding);
}

void ListStore::setUndoStack(QUndoStack *stack)
{
    m_undoStack = stack;
    if (stack && stack->count() == 0 && stack->undoLimit() != undoLevels)
        stack->setUndoLimit(undoLevels);
}

// ---- Publishing ----------------------------------------------------------------------------------

void ListStore::publishList(WishList list, const AnimationSpec &animation)
{
    m_list = std::move(list);
    announceList(animation);
}

void ListStore::announceList(const AnimationSpec &animation)
{
    emit listChanged(m_list, animation);
    // Every assignment restarts the wait; the latest list is saved once it ends.
    m_scheduler->cancel(m_autosave);
    m_autosave = m_scheduler->schedule(
        autosaveDelay,
        [self = QPointer<ListStore>(this)] {
            if (!self)
                return;
            Q_ASSERT(QThread::currentThread() == self->thread());
            self->m_autosave = 0;
            self->persist(self->m_list);
        },
        Qt::PreciseTimer);
}

void ListStore::publishSelection(const std::optional<QUuid> &selection, const AnimationSpec &animation)
{
    m_selection = selection;
    emit selectionChanged(m_selection, animation);
}

void ListStore::play(Sound sound) const
{
    if (m_play) {
        m_play(sound);
        return;
    }
    switch (sound) {
    case Sound::rustle:
        SoundBoard::rustle();
        break;
    case Sound::crumple:
        SoundBoard::crumple();
        break;
    case Sound::boop:
        SoundBoard::boop();
        break;
    }
}

void ListStore::note(const QString &message) const
{
    if (m_journal)
        m_journal(message);
    else
        Journal::note([&] { return message; });
}

// ---- Commits -------------------------------------------------------------------------------------

void ListStore::commit(const QString &actionName, const AnimationSpec &animation,
                       const std::function<void(WishList &)> &mutation)
{
    WishList working = m_list;
    mutation(working);
    if (working == m_list)
        return;
    WishList snapshot = std::exchange(m_list, WishList{});
    publishList(std::move(working), animation);
    registerUndo(actionName, std::move(snapshot));
}

void ListStore::registerUndo(const QString &actionName, WishList snapshot)
{
    if (!m_undoStack)
        return;
    m_undoStack->push(new UndoStep(this, std::move(snapshot), actionName));
}

void ListStore::restore(WishList restored)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The four texts are typed without undo steps: no step may take them back.
    restored.title = m_list.title;
    restored.greeting = m_list.greeting;
    restored.message = m_list.message;
    restored.signature = m_list.signature;
    const AnimationSpec spring = AnimationSpec::spring(0.42, 0.8);
    publishList(std::move(restored), spring);
    publishSelection(std::nullopt, spring);
}

void ListStore::persist(const WishList &list)
{
    m_storage->save(list);
    if (list.id == m_list.id)
        m_base = list;
}

// ---- Direct assignments --------------------------------------------------------------------------

void ListStore::setDropTargeted(bool targeted)
{
    m_isDropTargeted = targeted;
    emit isDropTargetedChanged(m_isDropTargeted);
}

void ListStore::removeFresh(const QUuid &id)
{
    m_freshIDs.remove(id);
    emit freshIDsChanged(m_freshIDs, AnimationSpec::none());
}

void ListStore::setText(ListText which, const QString &text)
{
    switch (which) {
    case ListText::title:
        m_list.title = text;
        break;
    case ListText::greeting:
        m_list.greeting = text;
        break;
    case ListText::message:
        m_list.message = text;
        break;
    case ListText::signature:
        m_list.signature = text;
        break;
    }
    announceList(AnimationSpec::none());
}

// ---- Editing -------------------------------------------------------------------------------------

void ListStore::select(const std::optional<QUuid> &id)
{
    if (id == m_selection)
        return;
    publishSelection(id, AnimationSpec::easeOut(0.15));
}

void ListStore::deleteSelection()
{
    if (!m_selection)
        return;
    crumpleThenRemove(QSet<QUuid>{*m_selection}, QStringLiteral("Retirer de la liste"));
}

void ListStore::nudgeSelection(Point by)
{
    if (!m_selection)
        return;
    const QUuid id = *m_selection;
    commit(Langue::texte(QStringLiteral("Déplacer")), AnimationSpec::easeOut(0.12), [&](WishList &list) {
        if (const auto item = firstWithId(list.items, id); item != list.items.end()) {
            item->center = nudged(item->center, by);
            return;
        }
        if (const auto sticker = firstWithId(list.stickers, id); sticker != list.stickers.end())
            sticker->center = nudged(sticker->center, by);
    });
}

void ListStore::update(const WishItem &item, const QString &actionName, bool toFront)
{
    commit(Langue::texte(actionName), AnimationSpec::none(), [&](WishList &list) {
        const auto found = firstWithId(list.items, item.id);
        if (found == list.items.end())
            return;
        if (toFront) {
            list.items.erase(found);
            list.items.push_back(item);
        } else {
            *found = item;
        }
    });
}

void ListStore::updateSticker(const Sticker &sticker, const QString &actionName)
{
    commit(Langue::texte(actionName), AnimationSpec::none(), [&](WishList &list) {
        if (const auto found = firstWithId(list.stickers, sticker.id); found != list.stickers.end())
            *found = sticker;
    });
}

void ListStore::bringToFront(const QUuid &id)
{
    commit(Langue::texte(QStringLiteral("Mettre au premier plan")), AnimationSpec::easeOut(0.2),
           [&](WishList &list) {
               const auto found = firstWithId(list.items, id);
               if (found == list.items.end())
                   return;
               WishItem item = std::move(*found);
               list.items.erase(found);
               list.items.push_back(std::move(item));
           });
}

void ListStore::cycleTape(const QUuid &id)
{
    commit(Langue::texte(QStringLiteral("Changer de scotch")), AnimationSpec::spring(0.3, 0.6),
           [&](WishList &list) {
               const auto found = firstWithId(list.items, id);
               if (found == list.items.end())
                   return;
               const auto &styles = allTapeStyles();
               const auto at = std::find(styles.begin(), styles.end(), found->tape) - styles.begin();
               found->tape = styles[std::size_t(at + 1) % styles.size()];
           });
}

void ListStore::crumpleThenRemove(const QSet<QUuid> &ids, const QString &actionName)
{
    QSet<QUuid> starting;
    for (const QUuid &id : ids) {
        if (!m_crumplingIDs.contains(id))
            starting.insert(id);
    }
    if (starting.isEmpty())
        return;

    const AnimationSpec easeIn = AnimationSpec::easeIn(0.36);
    m_crumplingIDs.unite(starting);
    emit crumplingIDsChanged(m_crumplingIDs, easeIn);
    if (m_selection && starting.contains(*m_selection))
        publishSelection(std::nullopt, easeIn);
    play(Sound::crumple);

    // Never cancelled: the pieces leave even when another list was opened meanwhile (then none match).
    m_scheduler->schedule(crumpleDelay,
                          [self = QPointer<ListStore>(this), starting, name = Langue::texte(actionName)] {
                              if (self)
                                  self->finishCrumple(starting, name);
                          });
}

void ListStore::finishCrumple(const QSet<QUuid> &ids, const QString &actionName)
{
    Q_ASSERT(QThread::currentThread() == thread());
    WishList working = m_list;
    // Every piece with one of the ids goes, duplicates included.
    std::erase_if(working.items, [&](const WishItem &item) { return ids.contains(item.id); });
    std::erase_if(working.stickers, [&](const Sticker &sticker) { return ids.contains(sticker.id); });
    // Only removals happened: the list changed exactly when it got shorter.
    if (working.items.size() != m_list.items.size() || working.stickers.size() != m_list.stickers.size()) {
        WishList snapshot = std::exchange(m_list, WishList{});
        publishList(std::move(working), AnimationSpec::none());
        registerUndo(actionName, std::move(snapshot));
    }
    m_crumplingIDs.subtract(ids);
    emit crumplingIDsChanged(m_crumplingIDs, AnimationSpec::none());
}

void ListStore::setPaper(PaperStyle style)
{
    note(QStringLiteral("papier : ") + toString(style));
    commit(Langue::texte(QStringLiteral("Changer de papier")), AnimationSpec::easeInOut(0.35),
           [style](WishList &list) { list.paper = style; });
    play(Sound::rustle);
}

void ListStore::showToast(const QString &text)
{
    m_scheduler->cancel(m_toastHiding);
    m_toast = Toast{QUuid::createUuid(), text};
    emit toastChanged(m_toast, AnimationSpec::spring(0.35, 0.8));
    m_toastHiding = m_scheduler->schedule(toastLifetime, [self = QPointer<ListStore>(this)] {
        if (!self)
            return;
        Q_ASSERT(QThread::currentThread() == self->thread());
        self->m_toastHiding = 0;
        self->m_toast.reset();
        emit self->toastChanged(self->m_toast, AnimationSpec::easeInOut(0.3));
    });
}

// ---- Placing new pieces --------------------------------------------------------------------------

void ListStore::addSticker(StickerKind kind)
{
    Sticker sticker;
    sticker.kind = kind;
    sticker.size = m_random->uniform(36, 50);
    sticker.center = freeSpot(m_list, sticker.size, sticker.size, false, *m_random);
    sticker.rotation = m_random->uniform(-22, 22);

    m_freshIDs.insert(sticker.id);
    emit freshIDsChanged(m_freshIDs, AnimationSpec::none());
    note(QStringLiteral("gommette collée : ") + toString(kind));
    commit(Langue::texte(QStringLiteral("Coller une gommette")), AnimationSpec::none(),
           [&](WishList &list) { list.stickers.push_back(sticker); });
    play(Sound::boop);
}

ListStore::GiftPlacement ListStore::placeGift(double aspect, const std::optional<Point> &dropPoint)
{
    GiftPlacement placement;
    placement.width = giftWidth(aspect);
    const double height = placement.width / aspect;
    placement.center = dropPoint ? clampedDrop(*dropPoint, placement.width, height)
                                 : freeSpot(m_list, placement.width, height, true, *m_random);
    placement.rotation = m_random->uniform(-6.5, 6.5);
    const auto &styles = allTapeStyles();
    placement.tape = styles[std::size_t(m_random->below(int(styles.size())))];
    placement.tapeAngle = m_random->uniform(-13, 13);
    placement.tapeOffset = m_random->uniform(-0.6, 0.6);
    return placement;
}

double ListStore::giftWidth(double aspect)
{
    const double base = aspect >= 1 ? 205 : 165;
    const double width = base / aspect > 235 ? 235 * aspect : base;
    return std::max(92.0, width);
}

Point ListStore::clampedDrop(Point point, double width, double height)
{
    // Lower bound first: when the two cross, the upper one wins.
    return {std::min(sheetWidth - 0.35 * width, std::max(0.35 * width, point.x)),
            std::min(sheetHeight - 0.35 * height, std::max(0.35 * height, point.y))};
}

double ListStore::clearanceScore(const WishList &list, Point centre, double w, double h)
{
    double fromGifts = 2;
    if (!list.items.empty()) {
        fromGifts = std::numeric_limits<double>::infinity();
        for (const WishItem &gift : list.items) {
            const double gh = gift.width / std::max(gift.imageAspect, 0.05);
            const double c = std::max(std::abs(centre.x - gift.center.x) / ((gift.width + w) / 2),
                                      std::abs(centre.y - gift.center.y) / ((gh + h) / 2 + giftBand));
            fromGifts = std::min(fromGifts, c);
        }
    }
    double fromStickers = 1.5;
    if (!list.stickers.empty()) {
        fromStickers = std::numeric_limits<double>::infinity();
        for (const Sticker &sticker : list.stickers) {
            const double c =
                std::max(std::abs(centre.x - sticker.center.x), std::abs(centre.y - sticker.center.y)) /
                ((sticker.size + w) / 2);
            fromStickers = std::min(fromStickers, c);
        }
    }
    return 2 * std::min(fromGifts, 1.12) + 0.4 * std::min(fromStickers, 1.5);
}

Point ListStore::freeSpot(const WishList &list, double w, double h, bool preferTop, RandomSource &random)
{
    const double xLo = areaLeft + w / 2;
    const double xHi = std::max(xLo, areaRight - w / 2);
    const double yLo = areaTop + h / 2;
    const double yHi = std::max(yLo, areaBottom - h / 2 - bottomKeptFree);

    Point best{sheetWidth / 2, yLo};
    double bestScore = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < candidates; ++i) {
        const double x = random.uniform(xLo, xHi);
        const double y = random.uniform(yLo, yHi);
        double score = clearanceScore(list, {x, y}, w, h);
        if (preferTop) {
            const double t = (y - yLo) / std::max(yHi - yLo, 1.0);
            score = score - 0.6 * t;
        }
        if (score > bestScore) {
            bestScore = score;
            best = {x, y};
        }
    }
    return best;
}

// ---- Switching and managing lists ----------------------------------------------------------------

ImageCache &ListStore::images() const
{
    return m_images ? *m_images : ImageCache::shared();
}

void ListStore::clearUndo()
{
    if (m_undoStack)
        m_undoStack->clear();
}

void ListStore::raiseLibraryVersion()
{
    ++m_libraryVersion;
    emit libraryVersionChanged(m_libraryVersion);
}

WishList ListStore::replacementList()
{
    const std::vector<Storage::Summary> saved = m_storage->summaries();
    if (!saved.empty()) {
        if (std::optional<WishList> newest = m_storage->load(saved.front().id))
            return *newest;
    }
    return WishList::makeNew();
}

void ListStore::switchTo(WishList list, bool savingCurrent)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (savingCurrent)
        persist(m_list);
    clearUndo();
    m_crumplingIDs.clear();
    emit crumplingIDsChanged(m_crumplingIDs, AnimationSpec::none());
    m_freshIDs.clear();
    emit freshIDsChanged(m_freshIDs, AnimationSpec::none());
    const AnimationSpec spring = AnimationSpec::spring(0.45, 0.85);
    publishSelection(std::nullopt, spring);
    publishList(std::move(list), spring);
    m_base = m_list;
    m_storage->setCurrentID(m_list.id);
    raiseLibraryVersion();
    play(Sound::rustle);
}

void ListStore::createList()
{
    WishList list = WishList::makeNew();
    m_storage->save(list);
    note(QStringLiteral("nouvelle liste créée"));
    switchTo(std::move(list), true);
    showToast(Langue::texte(QStringLiteral("Nouvelle liste ! L'ancienne t'attend dans « Mes listes ».")));
}

void ListStore::openList(const QUuid &id)
{
    if (id == m_list.id)
        return;
    std::optional<WishList> loaded = m_storage->load(id);
    if (!loaded)
        return;
    note(QStringLiteral("liste ouverte"));
    switchTo(std::move(*loaded), true);
}

void ListStore::deleteList(const QUuid &id)
{
    m_storage->remove(id);
    if (id == m_list.id) {
        WishList replacement = replacementList();
        m_storage->save(replacement);
        switchTo(std::move(replacement), false);
    } else {
        raiseLibraryVersion();
    }
    QSet<QString> pictures;
    for (const WishItem &item : m_list.items)
        pictures.insert(item.imageFile);
    m_storage->collectGarbage(pictures);
}

void ListStore::setICloudSync(bool on)
{
    persist(m_list);
    if (!m_storage->useICloud(on)) {
        showToast(Langue::texte(
            QStringLiteral("Active iCloud Drive dans Réglages Système → ton nom → iCloud, puis réessaie.")));
        return;
    }
    images().forgetMissing();
    WishList loaded = m_storage->loadCurrent();
    clearUndo();
    const AnimationSpec none = AnimationSpec::none();
    m_crumplingIDs.clear();
    emit crumplingIDsChanged(m_crumplingIDs, none);
    m_freshIDs.clear();
    emit freshIDsChanged(m_freshIDs, none);
    publishSelection(std::nullopt, none);
    publishList(std::move(loaded), none);
    m_base = m_list;
    raiseLibraryVersion();
    showToast(Langue::texte(
        on ? QStringLiteral("Synchro iCloud activée : tes listes sont dans iCloud Drive, sur tous tes Mac.")
           : QStringLiteral("Synchro iCloud désactivée : tes listes restent sur ce Mac.")));
}

void ListStore::restoreBackup(const QString &folder)
{
    persist(m_list);
    const int restored = m_storage->restoreBackup(folder);
    images().forgetMissing();
    raiseLibraryVersion();
    showToast(Langue::texte(
        restored < 1 ? QStringLiteral("Rien à restaurer dans ce dossier.")
                     : QStringLiteral("Sauvegarde restaurée : tes listes sont dans « Mes listes ».")));
}

// ---- Reloading from disk -------------------------------------------------------------------------

void ListStore::syncFromDisk()
{
    const Storage::Changes changes = m_storage->changesSinceLastLook();
    if (changes.isEmpty())
        return;
    const QUuid id = m_list.id;
    if (changes.removed.contains(id)) {
        confirmRemoval(id);
    } else if (changes.changed.contains(id)) {
        const std::optional<WishList> disk = m_storage->load(id);
        if (disk && !(*disk == m_list)) {
            const WishList &mine = m_list;
            WishList merged = *disk;
            if (!(mine == m_base)) {
                merged.id = mine.id;
                // A field changed here keeps its local value; one changed only elsewhere comes in.
                if (mine.title != m_base.title)
                    merged.title = mine.title;
                if (mine.greeting != m_base.greeting)
                    merged.greeting = mine.greeting;
                if (mine.message != m_base.message)
                    merged.message = mine.message;
                if (mine.signature != m_base.signature)
                    merged.signature = mine.signature;
                if (mine.paper != m_base.paper)
                    merged.paper = mine.paper;
                merged.items = WishList::mergedElements(m_base.items, mine.items, disk->items);
                merged.stickers = WishList::mergedElements(m_base.stickers, mine.stickers, disk->stickers);
            }
            applyMerged(std::move(merged), *disk);
        }
    }
    if (!changes.changed.isEmpty() || !changes.removed.isEmpty())
        raiseLibraryVersion();
    if (changes.imagesChanged) {
        images().forgetMissing();
        emit imagesChanged();
    }
}

void ListStore::applyMerged(WishList merged, const WishList &disk)
{
    clearUndo();
    const AnimationSpec spring = AnimationSpec::spring(0.45, 0.85);
    if (m_selection) {
        const QUuid selected = *m_selection;
        const bool kept = std::any_of(merged.items.begin(), merged.items.end(),
                                      [&](const WishItem &item) { return item.id == selected; }) ||
                          std::any_of(merged.stickers.begin(), merged.stickers.end(),
                                      [&](const Sticker &sticker) { return sticker.id == selected; });
        if (!kept)
            publishSelection(std::nullopt, spring);
    }
    publishList(std::move(merged), spring);
    m_base = disk;
    if (!(m_list == disk))
        persist(m_list);
    note(QStringLiteral("synchro : liste mise à jour depuis un autre Mac"));
    showToast(Langue::texte(QStringLiteral("Ta liste vient d'être mise à jour sur un autre Mac.")));
}

void ListStore::confirmRemoval(const QUuid &id)
{
    m_scheduler->schedule(removalCheckDelay, [self = QPointer<ListStore>(this), id] {
        if (self)
            self->finishRemoval(id);
    });
}

void ListStore::finishRemoval(const QUuid &id)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (m_list.id != id || m_storage->exists(id))
        return;
    WishList replacement = replacementList();
    m_storage->save(replacement);
    switchTo(std::move(replacement), false);
    showToast(Langue::texte(QStringLiteral("Cette liste a été jetée sur un autre Mac.")));
}

// ---- Importing pictures --------------------------------------------------------------------------

bool ListStore::importFrom(const QMimeData *pasteboard, const std::optional<Point> &at,
                           ImageIntake::Options options)
{
    const std::optional<ImageIntake::Request> request = ImageIntake::request(pasteboard, options, m_fetch);
    if (!request)
        return false;
    if (!request->files.isEmpty()) {
        importFiles(request->files, at, request->hints);
        return true;
    }
    const QUuid listID = m_list.id;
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
    const QUuid listID = m_list.id;
    QPointer<ListStore> self(this);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QUrl &url = files.at(i);
        // A skipped file keeps its place: the later ones keep their delays and offsets.
        const std::optional<QImage> picture =
            url.isLocalFile() ? PictureDecoder::decodeFile(url.toLocalFile()) : std::nullopt;
        if (!picture)
            continue;
        ImageIntake::Hints fileHints = hints;
        if (!fileHints.title) {
            QString name = QFileInfo(url.toLocalFile()).completeBaseName();
            name.replace(QLatin1Char('_'), QLatin1Char(' '));
            name.replace(QLatin1Char('-'), QLatin1Char(' '));
            if (TextRules::looksLikeWords(name))
                fileHints.title = name;
        }
        std::optional<Point> point;
        if (at)
            point = Point{at->x + importOffset * double(i), at->y + importOffset * double(i)};
        changeBusyCount(1);
        m_scheduler->schedule(
            importStagger * i,
            [self, picture = *picture, point, fileHints, listID] {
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
                     self->images().insert(prepared.fileName, prepared.image);
                     self->addCutout(prepared, at, hints);
                 }
                 finished();
             });
}

void ListStore::addCutout(const CutoutMaker::Prepared &prepared, const std::optional<Point> &at,
                          const ImageIntake::Hints &hints)
{
    const GiftPlacement placement = placeGift(prepared.aspect, at);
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
    m_busyCount += by;
    emit busyCountChanged(m_busyCount);
}
