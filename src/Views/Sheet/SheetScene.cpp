#include "Views/Sheet/SheetScene.h"

#include "Drawing/PaperLook.h"
#include "Model/ListStore.h"
#include "Model/Sheet.h"
#include "Views/Sheet/EmptyHintItem.h"
#include "Views/Sheet/HeaderItem.h"
#include "Views/Sheet/ItemTraits.h"
#include "Views/Sheet/PageLayer.h"
#include "Views/Sheet/PaperItem.h"
#include "Views/Sheet/SignatureItem.h"

namespace {

// The leg of the paper's folded corner, in page points.
constexpr double foldLeg = 30;

} // namespace

SheetScene::SheetScene(ListStore &store, QObject *parent)
    : QGraphicsScene(parent)
    , m_store(&store)
{
    m_page = new PageLayer(false);
    addItem(m_page);
    m_paper = new PaperItem(m_page);
    m_content = new PageLayer(true, m_page);
    m_header = new HeaderItem(m_content);
    m_hint = new EmptyHintItem(m_content);
    m_signature = new SignatureItem(m_content);

    connect(&store, &ListStore::listChanged, this, &SheetScene::show);
    layOut();
    show(store.list(), AnimationSpec::none());
}

SheetScene::~SheetScene() = default;

QGraphicsObject *SheetScene::page() const
{
    return m_page;
}

QGraphicsObject *SheetScene::content() const
{
    return m_content;
}

void SheetScene::setContentSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    layOut();
}

void SheetScene::layOut()
{
    m_placement = SheetLayout::rect(m_contentSize);
    const double s = m_placement.scale;
    const QSizeF pageSize(Sheet::width * s, Sheet::height * s);
    setSceneRect(QRectF(QPointF(0, 0), m_contentSize));
    m_page->setPos(m_placement.rect.topLeft());
    m_page->setSize(pageSize);
    m_paper->setSize(pageSize);
    m_paper->setFold(foldLeg * s);
    m_content->setSize(pageSize);
    m_header->setSheetScale(s);
    m_hint->setSheetScale(s);
    m_signature->setSheetScale(s);
}

void SheetScene::show(const WishList &list, const AnimationSpec &)
{
    const QColor ink = PaperLook::ink(list.paper).toQColor();
    m_paper->setStyle(list.paper);
    m_header->setTexts(list.title, list.greeting, list.message);
    m_header->setInk(ink);
    m_hint->setInk(ink);
    m_hint->setVisible(list.items.empty() && list.stickers.empty());
    m_signature->setText(list.signature);
    m_signature->setInk(ink);
}
