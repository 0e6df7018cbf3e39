#pragma once

#include "Model/AnimationSpec.h"
#include "Model/WishList.h"
#include "Views/SheetLayout.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QPointer>
#include <QSizeF>

class EmptyHintItem;
class HeaderItem;
class ListStore;
class PageLayer;
class PaperItem;
class SignatureItem;

// The window content: the sheet placed in it, its paper and, clipped to the page, the header, the
// empty hint and the signature. It follows the store's open list, updating the same items in place.
class SheetScene final : public QGraphicsScene {
    Q_OBJECT
public:
    explicit SheetScene(ListStore &store, QObject *parent = nullptr);
    ~SheetScene() override;

    // Places the sheet in a content of that size (the scene's rectangle) and lays out its items at
    // the sheet's scale; sizes that are empty or not finite count as 0 × 0.
    void setContentSize(QSizeF size);
    QSizeF contentSize() const { return m_contentSize; }
    const SheetLayout::Placement &placement() const { return m_placement; }

    // The page P = (0, 0, 600 s, 848 s) placed in the content; the paper is its first child.
    QGraphicsObject *page() const;
    // The layer clipped to the page that holds the sheet's content.
    QGraphicsObject *content() const;
    PaperItem *paper() const { return m_paper; }
    HeaderItem *header() const { return m_header; }
    EmptyHintItem *emptyHint() const { return m_hint; }
    SignatureItem *signature() const { return m_signature; }

private:
    void show(const WishList &list, const AnimationSpec &animation);
    void layOut();

    QPointer<ListStore> m_store;
    QSizeF m_contentSize{0, 0};
    SheetLayout::Placement m_placement;
    PageLayer *m_page = nullptr;
    PaperItem *m_paper = nullptr;
    PageLayer *m_content = nullptr;
    HeaderItem *m_header = nullptr;
    EmptyHintItem *m_hint = nullptr;
    SignatureItem *m_signature = nullptr;
};
