#pragma once

#include "Model/AnimationSpec.h"
#include "Model/WishList.h"
#include "Support/Scheduler.h"
#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"
#include "Views/Sheet/SheetLayout.h"

#include <QColor>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QHash>
#include <QSizeF>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BubbleStack;
class DropHighlightItem;
class EmptyHintItem;
class GiftItem;
class HeaderItem;
class ItemPresence;
class PageLayer;
class PaperItem;
class SheetPieces;
class SignatureItem;
class SnowItem;
class StickerItem;
struct SheetContext;

// The window content: the sheet placed in it, its paper and, clipped to the page, the header, the
// empty hint, the gifts and stickers, the signature and the snow; above the page the drop highlight
// and the status cards. It follows the store's open list, updating the same items in place.
class SheetScene final : public QGraphicsScene {
    Q_OBJECT
public:
    explicit SheetScene(SheetContext &context, QObject *parent = nullptr);
    ~SheetScene() override;

    // Places the sheet in a content of that size (the scene's rectangle) and lays out its items at
    // the sheet's scale; sizes that are empty or not finite count as 0 × 0.
    void setContentSize(QSizeF size);
    const SheetLayout::Placement &placement() const { return m_placement; }

    // The page P = (0, 0, 600 s, 848 s) placed in the content; the paper is its first child.
    QGraphicsObject *page() const;
    // The layer clipped to the page that holds the sheet's content.
    QGraphicsObject *content() const;
    PaperItem *paper() const { return m_paper; }
    HeaderItem *header() const { return m_header; }
    EmptyHintItem *emptyHint() const { return m_hint; }
    SignatureItem *signature() const { return m_signature; }
    SnowItem *snow() const { return m_snow; }
    DropHighlightItem *dropHighlight() const { return m_highlight; }
    BubbleStack *bubbles() const { return m_bubbles; }
    // The pieces' items by id, leaving ones included.
    GiftItem *gift(const QUuid &id) const;
    StickerItem *sticker(const QUuid &id) const;
    const QHash<QUuid, GiftItem *> &gifts() const;
    const QHash<QUuid, StickerItem *> &stickers() const;
    // Whether every gift of the open list was last painted with its picture (or the placeholder of one
    // that cannot be read).
    bool showsEveryGift() const;
    // Gets ready to show another list (ListKeeper's road): its gifts' looks and its paper painted on the
    // looks' threads; done runs on the GUI thread once they are (at once when no view shows the scene).
    void prepare(const WishList &list, std::function<void()> done);
    // The ink the texts are drawn in now (between two papers' while the paper changes).
    QColor ink() const;

protected:
    bool event(QEvent *event) override;

private:
    void build();
    void makeOutlinesAhead();
    void connectSources();
    void show(const WishList &list, const AnimationSpec &animation);
    void showPaper(PaperStyle paper, const AnimationSpec &animation);
    void paperFrame();
    void updateSnowMotion();
    void layOut(bool resizing = false);
    // Device pixels per page point of the sheet at its largest on its screen: the pictures' size.
    double largestPixelsPerPoint() const;
    // A corner resize: the pieces of the page keep their looks, stretched, until the scale is still.
    void stretchUntilStill();
    void setStretching(bool on);

    SheetContext &m_context;
    QSizeF m_contentSize{0, 0};
    SheetLayout::Placement m_placement;
    PageLayer *m_page = nullptr;
    PaperItem *m_paper = nullptr;
    PageLayer *m_content = nullptr;
    HeaderItem *m_header = nullptr;
    EmptyHintItem *m_hint = nullptr;
    SignatureItem *m_signature = nullptr;
    SnowItem *m_snow = nullptr;
    DropHighlightItem *m_highlight = nullptr;
    BubbleStack *m_bubbles = nullptr;
    std::unique_ptr<SheetPieces> m_pieces;
    std::unique_ptr<ItemPresence> m_hintPresence;
    // The paper change: how far the new paper covers the old one, and the two inks.
    AnimatedValue m_paperMix{1};
    QColor m_previousInk;
    QColor m_newInk;
    Animator m_paperMotion;
    Scheduler::Ticket m_settle = 0;
};
