#pragma once

#include "Model/AnimationSpec.h"
#include "Model/WishList.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Motion/Animator.h"
#include "Views/Motion/PresenceList.h"

#include <QFuture>
#include <QHash>
#include <QPainter>
#include <QTransform>
#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

class QGraphicsItem;
class StickerItem;
struct SheetContext;

// The gifts and stickers of the open list as items of the content layer, kept by id: a publication
// updates the same items in place, creates the new ones and lets the removed ones fade out along its
// animation, deleting them once faded. Gifts are stacked in list order, stickers above them in
// theirs. Of several pieces with one id, the first counts. Another list replaces every item at once.
// A piece's opacity is the scene's only while it enters or leaves; at rest it is the piece's own.
class SheetPieces {
public:
    SheetPieces(SheetContext &context, QGraphicsItem &layer);
    ~SheetPieces();
    SheetPieces(const SheetPieces &) = delete;
    SheetPieces &operator=(const SheetPieces &) = delete;

    void show(const WishList &list, double s, const AnimationSpec &animation);
    // Paints the looks of another list's gifts on workers, under layerToDevice (the layer's device
    // transform) and hints, then calls done on context's thread; the items that list's show() makes
    // are offered them, so that it appears whole without painting its gifts in one frame.
    void prepare(const WishList &list, double s, const QTransform &layerToDevice, QPainter::RenderHints hints,
                 QObject *context, std::function<void()> done);
    // Everything shown again at another scale, or with pictures that changed, without animation.
    void refresh(double s);
    // The stickers' glyphs stretched while the sheet scale changes (the gifts see to their own).
    void setStretching(bool on);

    GiftItem *gift(const QUuid &id) const { return m_gifts.value(id); }
    StickerItem *sticker(const QUuid &id) const { return m_stickers.value(id); }
    // Present and leaving items.
    const QHash<QUuid, GiftItem *> &gifts() const { return m_gifts; }
    const QHash<QUuid, StickerItem *> &stickers() const { return m_stickers; }
    bool isMoving() const { return m_animator.isRunning(); }

private:
    void clear();
    void restack(const std::vector<QGraphicsItem *> &order);
    void frame();
    template <class Item>
    void fade(QHash<QUuid, Item *> &items, PresenceList<QUuid> &presences, QSet<QUuid> &fading, double now);

    SheetContext &m_context;
    QGraphicsItem &m_layer;
    std::optional<QUuid> m_listID;
    QHash<QUuid, GiftItem *> m_gifts;
    QHash<QUuid, StickerItem *> m_stickers;
    PresenceList<QUuid> m_giftPresence;
    PresenceList<QUuid> m_stickerPresence;
    QSet<QUuid> m_fadingGifts; // entering or leaving along an animation
    QSet<QUuid> m_fadingStickers;
    std::vector<QGraphicsItem *> m_order;
    Animator m_animator;
    // Looks painted ahead for the list of that id, until it is shown.
    std::optional<QUuid> m_offersFor;
    std::vector<GiftItem::RestingLook> m_offers;
    std::vector<QFuture<GiftItem::RestingLook>> m_preparing; // looks asked ahead of lists, until painted
};
