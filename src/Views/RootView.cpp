#include "Views/RootView.h"

#include "Model/ListKeeper.h"

#include "Model/ListStore.h"
#include "Model/SheetState.h"
#include "Model/Sheet.h"
#include "Views/Sheet/PinchRouter.h"
#include "Views/Motion/Transaction.h"
#include "Views/Sheet/CornerFold.h"
#include "Views/Sheet/HeaderItem.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/SheetScene.h"
#include "Views/Shared/SheetStacking.h"
#include "Views/Sheet/WindowDragSurface.h"
#include "Views/Tutorial/TutorialOverlay.h"

#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// What an item of the tool bar took before hits were switched off: its buttons and hover.
constexpr int savedHitsKey = 0x486f6c79;

// An invisible parent of everything the window shows.
class ContentRoot final : public QGraphicsObject {
public:
    ContentRoot()
    {
        setFlag(ItemHasNoContents);
        setAcceptedMouseButtons(Qt::NoButton);
    }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

// Switches the hits of a whole subtree off at once, or gives each item back what it took before.
void setTakesHits(QGraphicsItem *item, bool takes)
{
    const QVariant saved = item->data(savedHitsKey);
    if (takes && saved.isValid()) {
        const QList<QVariant> was = saved.toList();
        item->setAcceptedMouseButtons(Qt::MouseButtons(was.value(0).toInt()));
        item->setAcceptHoverEvents(was.value(1).toBool());
        item->setData(savedHitsKey, QVariant());
    } else if (!takes && !saved.isValid()) {
        item->setData(savedHitsKey, QList<QVariant>{int(item->acceptedMouseButtons()), item->acceptHoverEvents()});
        item->setAcceptedMouseButtons(Qt::NoButton);
        item->setAcceptHoverEvents(false);
    }
    for (QGraphicsItem *child : item->childItems())
        setTakesHits(child, takes);
}

} // namespace

RootView::RootView(SheetScene &scene, SheetContext &context, const WindowRef &window, bool tutorialVisible,
                   QWidget *parent)
    : QGraphicsView(&scene, parent)
    , m_scene(scene)
    , m_context(context)
    , m_root(new ContentRoot)
    , m_visibility(tutorialVisible)
    , m_animator(context.clock, [this] { present(); })
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setBackgroundBrush(Qt::NoBrush);
    // Nothing behind the scene. A palette, not a style sheet: a style sheet would reach the tool
    // tips, whose windows are the viewport's children, and leave them blank.
    QPalette clear = palette();
    clear.setBrush(QPalette::Window, Qt::transparent);
    clear.setBrush(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);
    new PinchRouter(*this); // pinches and turns reach the gifts and stickers

    scene.addItem(m_root);
    scene.page()->setParentItem(m_root);
    m_dragSurface = new WindowDragSurface(window, [&sheet = context.sheet] { sheet.select(std::nullopt); },
                                          context.journal, scene.content());
    m_dragSurface->setZValue(SheetStacking::dragSurface);
    m_corner = new CornerFold(window, context.clock, context.journal, scene.page());
    m_corner->setZValue(SheetStacking::corner);
    m_corner->setStyle(context.store.list().paper);
    scene.header()->setAppeared(false, false); // until the sheet appears

    connect(&context.store, &ListStore::listChanged, this,
            [this](const WishList &list) { m_corner->setStyle(list.paper); });
    connect(&context.store, &ListStore::isDropTargetedChanged, this, [this](bool targeted) {
        m_animator.set(m_swell, targeted ? dropSwell : 1, Motion::Animation(AnimationSpec::spring(0.35, 0.6)));
        present();
    });
    layOut();
    present();
}

RootView::~RootView()
{
    m_context.scheduler.cancel(m_hideTicket);
}

const SheetLayout::Placement &RootView::placement() const
{
    return m_scene.placement();
}

void RootView::setToolbar(QGraphicsObject *toolbar)
{
    if (toolbar == m_toolbar)
        return;
    delete m_toolbar;
    m_toolbar = toolbar;
    if (!toolbar)
        return;
    toolbar->setParentItem(m_root);
    toolbar->setZValue(1);
    setTakesHits(toolbar, m_visibility.isVisible());
    present();
}

TutorialOverlay *RootView::tutorialLayer() const
{
    return m_tutorial.data();
}

void RootView::setTutorialLayer(TutorialOverlay *layer)
{
    if (layer == m_tutorial)
        return;
    delete m_tutorial;
    m_tutorial = layer;
    if (!layer)
        return;
    layer->setParentItem(m_root);
    layer->setZValue(2);
    layOut();
}

void RootView::setPopoverOpen(bool open)
{
    m_visibility.setPopoverOpen(open, now());
    scheduleHide();
}

void RootView::setTutorialVisible(bool visible)
{
    apply(m_visibility.setTutorialVisible(visible, now()));
    scheduleHide();
}

void RootView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    layOut();
}

void RootView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // The sheet comes in once its pieces are there to come with it.
    auto appear = [self = QPointer<RootView>(this)] {
        if (self && !self->m_appeared)
            self->appear();
    };
    if (m_context.keeper)
        m_context.keeper->whenLaunched(std::move(appear));
    else
        appear();
}

void RootView::enterEvent(QEnterEvent *event)
{
    QGraphicsView::enterEvent(event);
    pointerEntered();
}

void RootView::leaveEvent(QEvent *event)
{
    QGraphicsView::leaveEvent(event);
    m_visibility.pointerLeft(now());
    scheduleHide();
}

void RootView::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    // A window manager may leave out the entry of a pointer already over the window (mapped under it,
    // or come in while the manager held the pointer): the first move over it stands for that entry.
    if (!m_visibility.isPointerInside() && rect().contains(mapFromGlobal(event->globalPosition().toPoint())))
        pointerEntered();
}

void RootView::pointerEntered()
{
    apply(m_visibility.pointerEntered());
    scheduleHide();
}

void RootView::appear()
{
    m_appeared = true;
    // Everything that depends on having appeared moves along the same delayed spring.
    const Motion::Animation drop(AnimationSpec::spring(0.7, 0.75), 0.1);
    m_animator.set(m_appear, 1, drop);
    m_animator.set(m_toolbarOpacity, m_visibility.isVisible() ? 1 : 0, drop);
    m_scene.header()->setAppeared(true);
    present();
    emit appeared();
    m_visibility.appeared(now());
    scheduleHide();
}

void RootView::layOut()
{
    m_scene.setContentSize(viewport()->size());
    const SheetLayout::Placement &placed = m_scene.placement();
    const double s = placed.scale;
    m_dragSurface->setSize(QSizeF(Sheet::width * s, Sheet::height * s));
    m_corner->setSheetScale(s);
    if (m_tutorial)
        m_tutorial->setLayerRect(placed.rect); // not turned or dropped with the sheet
    present();
    emit sheetPlaced(placed);
}

void RootView::present()
{
    QGraphicsObject *page = m_scene.page();
    const double appear = m_animator.value(m_appear);
    const double swell = m_animator.value(m_swell);
    const QPointF centre = page->boundingRect().center();
    QTransform t;
    t.translate(0, -appearDrop * (1 - appear));
    t.translate(centre.x(), centre.y());
    t.rotate(appearRotation * (1 - appear));
    t.scale(swell, swell);
    t.translate(-centre.x(), -centre.y());
    page->setTransform(t);
    page->setOpacity(appear);
    placeToolbar();
}

void RootView::placeToolbar()
{
    if (!m_toolbar)
        return;
    const QRectF bounds = m_toolbar->boundingRect();
    const double shown = m_animator.value(m_toolbarShown);
    const double left = (viewport()->width() - bounds.width()) / 2;
    const double top = toolbarShownTop(left, bounds.width()) + (toolbarShownRise - toolbarHiddenRise) * (1 - shown);
    m_toolbar->setPos(left - bounds.left(), top - bounds.top());
    m_toolbar->setOpacity(m_animator.value(m_toolbarOpacity));
}

// The bar's top overlaps the sheet's bottom edge, unless it would then lie over the folded corner
// (a small sheet under the wide bar): it then hangs below the corner, grown as under the pointer.
double RootView::toolbarShownTop(double left, double width) const
{
    const SheetLayout::Placement &placed = m_scene.placement();
    const double top = placed.rect.bottom() - toolbarShownRise;
    const double side = CornerFold::leg * placed.scale * CornerFold::hoverScale;
    const QPointF corner = placed.fromPage(QPointF(Sheet::width - CornerFold::leg, Sheet::height - CornerFold::leg));
    const bool across = left < corner.x() + side && left + width > corner.x();
    return across ? std::max(top, corner.y() + side) : top;
}

void RootView::apply(const std::optional<ToolbarVisibility::Change> &change)
{
    if (!change)
        return;
    const Motion::Animation animation(change->animation);
    m_animator.set(m_toolbarShown, change->visible ? 1 : 0, animation);
    m_animator.set(m_toolbarOpacity, change->visible && m_appeared ? 1 : 0, animation);
    // Hits follow at once, not after the fade.
    if (m_toolbar)
        setTakesHits(m_toolbar, change->visible);
    present();
}

void RootView::scheduleHide()
{
    const std::optional<double> due = m_visibility.pendingHide();
    if (due == m_hideScheduledAt)
        return;
    m_context.scheduler.cancel(m_hideTicket);
    m_hideTicket = 0;
    m_hideScheduledAt = due;
    if (!due)
        return;
    const auto delay = std::chrono::milliseconds(std::llround(std::max(0.0, *due - now()) * 1000));
    m_hideTicket = m_context.scheduler.schedule(delay, [this, at = *due] {
        m_hideTicket = 0;
        m_hideScheduledAt.reset();
        apply(m_visibility.wake(at));
        scheduleHide();
    }, Qt::PreciseTimer);
}

double RootView::now() const
{
    return m_context.clock.now();
}
