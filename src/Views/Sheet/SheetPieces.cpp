#include "Views/Sheet/SheetPieces.h"

#include "Drawing/PaperLook.h"
#include "Drawing/StickerGlyph.h"
#include "Model/ImageCache.h"
#include "Support/FutureHandOff.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Shared/SheetStacking.h"
#include "Views/Sticker/StickerItem.h"

#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

// The pieces of a list in order, each id once: the first of a kind wins.
template <class Piece> std::vector<const Piece *> firstOfEachID(const std::vector<Piece> &pieces)
{
    std::vector<const Piece *> unique;
    QSet<QUuid> seen;
    for (const Piece &piece : pieces) {
        if (!seen.contains(piece.id)) {
            seen.insert(piece.id);
            unique.push_back(&piece);
        }
    }
    return unique;
}

template <class Piece> std::vector<QUuid> idsOf(const std::vector<const Piece *> &pieces)
{
    std::vector<QUuid> ids;
    for (const Piece *piece : pieces)
        ids.push_back(piece->id);
    return ids;
}

// Creates the items of new ids, shows every piece, and gives the items in stacking order.
template <class Item, class Piece>
void reconcile(SheetContext &context, QGraphicsItem &layer, QHash<QUuid, Item *> &items,
               const std::vector<const Piece *> &pieces, double s, const AnimationSpec &animation,
               std::vector<QGraphicsItem *> &order)
{
    for (const Piece *piece : pieces) {
        Item *&item = items[piece->id];
        if (!item) {
            item = new Item(context, piece->id, &layer);
            item->setZValue(SheetStacking::pieces);
        }
        item->show(*piece, s, animation);
        order.push_back(item);
    }
}

// The ids that entered or left along an animation: their opacity is the scene's until they rest.
void noteFading(const PresenceList<QUuid>::Change &change, const PresenceList<QUuid> &presences,
                QSet<QUuid> &fading, double now)
{
    for (const auto *ids : {&change.entered, &change.left}) {
        for (const QUuid &id : *ids) {
            if (const Presence *presence = presences.find(id); presence && presence->restTime() > now)
                fading.insert(id);
        }
    }
}

} // namespace

SheetPieces::SheetPieces(SheetContext &context, QGraphicsItem &layer)
    : m_context(context), m_layer(layer), m_animator(context.clock, [this] { frame(); })
{
}

SheetPieces::~SheetPieces()
{
    // Looks not yet painted are not waited for (at quit, a whole sheet's could take seconds); those being
    // painted end before the fonts they use can go.
    for (QFuture<GiftItem::RestingLook> &preparing : m_preparing)
        preparing.cancel();
    clear();
    m_context.looks.waitForDone();
}

void SheetPieces::show(const WishList &list, double s, const AnimationSpec &animation)
{
    if (m_listID != list.id)
        clear(); // another list: nothing carries over, nothing fades
    m_listID = list.id;
    QSet<QString> pictures;
    for (const WishItem &gift : list.items)
        pictures.insert(gift.imageFile);
    m_context.images.keep(pictures); // the sheet's own pictures never push one another out
    const auto gifts = firstOfEachID(list.items);
    const auto stickers = firstOfEachID(list.stickers);
    std::vector<QGraphicsItem *> order;
    reconcile(m_context, m_layer, m_gifts, gifts, s, animation, order);
    reconcile(m_context, m_layer, m_stickers, stickers, s, animation, order);

    const double now = m_animator.now();
    const Motion::Transaction transaction{Motion::Animation(animation)};
    const PresenceList<QUuid>::Change giftChange = m_giftPresence.update(idsOf(gifts), now);
    for (const QUuid &id : giftChange.left) {
        if (GiftItem *gift = m_gifts.value(id))
            gift->leave();
    }
    noteFading(giftChange, m_giftPresence, m_fadingGifts, now);
    noteFading(m_stickerPresence.update(idsOf(stickers), now), m_stickerPresence, m_fadingStickers, now);
    m_animator.follow(std::max(m_giftPresence.restTime(), m_stickerPresence.restTime()));
    restack(order);
    if (m_offersFor == list.id) {
        for (GiftItem::RestingLook &look : m_offers) {
            if (GiftItem *gift = m_gifts.value(look.item.id))
                gift->offerLook(std::move(look));
        }
    }
    m_offersFor.reset();
    m_offers.clear();
    frame();
}

void SheetPieces::prepare(const WishList &list, double s, const QTransform &layerToDevice,
                          QPainter::RenderHints hints, QObject *context, std::function<void()> done)
{
    struct Job {
        WishItem item;
        QImage picture;
        std::optional<StickerKind> sticker; // only the glyph's outline, made ahead
    };
    // The pictures as the items will take them from the cache; a gift whose picture it does not hold
    // (missing, or still to come) gets the look without it, painted again once its picture comes.
    std::vector<Job> jobs;
    for (const WishItem *gift : firstOfEachID(list.items))
        jobs.push_back({*gift, m_context.images.held(gift->imageFile), std::nullopt});
    std::vector<StickerKind> kinds;
    for (const Sticker &sticker : list.stickers) {
        if (std::find(kinds.begin(), kinds.end(), sticker.kind) == kinds.end()) {
            kinds.push_back(sticker.kind);
            jobs.push_back({{}, {}, sticker.kind});
        }
    }
    if (jobs.empty()) {
        done();
        return;
    }
    const QColor ink = PaperLook::ink(list.paper).toQColor();
    QFuture<GiftItem::RestingLook> painting =
        QtConcurrent::mapped(&m_context.looks, std::move(jobs), [=](const Job &job) {
            if (job.sticker) {
                StickerGlyph::outline(*job.sticker, 100);
                return GiftItem::RestingLook{};
            }
            return GiftItem::paintResting(job.item, job.picture, s, ink,
                                          GiftItem::restingLinear(job.item, layerToDevice), hints);
        });
    std::erase_if(m_preparing, [](const QFuture<GiftItem::RestingLook> &preparing) { return preparing.isFinished(); });
    m_preparing.push_back(painting);
    FutureHandOff::whenAllFinished(std::move(painting), context,
                                   [this, id = list.id, done = std::move(done)](QList<GiftItem::RestingLook> looks) {
                                       m_offersFor = id;
                                       m_offers.assign(looks.begin(), looks.end());
                                       done();
                                   });
}

void SheetPieces::refresh(double s)
{
    for (GiftItem *gift : std::as_const(m_gifts))
        gift->show(gift->item(), s, AnimationSpec::none());
    for (StickerItem *sticker : std::as_const(m_stickers))
        sticker->show(sticker->sticker(), s, AnimationSpec::none());
}

void SheetPieces::setStretching(bool on)
{
    for (StickerItem *sticker : std::as_const(m_stickers))
        sticker->setStretching(on);
}

void SheetPieces::clear()
{
    qDeleteAll(m_gifts);
    qDeleteAll(m_stickers);
    m_gifts.clear();
    m_stickers.clear();
    m_giftPresence = {};
    m_stickerPresence = {};
    m_fadingGifts.clear();
    m_fadingStickers.clear();
    m_order.clear();
}

void SheetPieces::restack(const std::vector<QGraphicsItem *> &order)
{
    if (order == m_order)
        return;
    // Each item goes just below the next one, from the top down, so the whole run ends in order.
    for (std::size_t i = order.size(); i-- > 1;)
        order[i - 1]->stackBefore(order[i]);
    m_order = order;
}

template <class Item>
void SheetPieces::fade(QHash<QUuid, Item *> &items, PresenceList<QUuid> &presences, QSet<QUuid> &fading, double now)
{
    for (const QUuid &id : presences.takeEnded(now)) {
        delete items.take(id);
        fading.remove(id);
        m_order.clear(); // its address may come back with a new item
    }
    for (auto it = fading.begin(); it != fading.end();) {
        const Presence *presence = presences.find(*it);
        Item *item = items.value(*it);
        if (presence && item)
            item->setOpacity(presence->look(Transition::opacity(), now).opacity);
        if (!presence || !item || now >= presence->restTime())
            it = fading.erase(it); // at rest: the opacity is the piece's again
        else
            ++it;
    }
}

void SheetPieces::frame()
{
    const double now = m_animator.now();
    fade(m_gifts, m_giftPresence, m_fadingGifts, now);
    fade(m_stickers, m_stickerPresence, m_fadingStickers, now);
}
