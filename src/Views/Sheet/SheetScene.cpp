/*
 * Builds the sheet's item tree once and keeps it in step with the list store, the preferences and
 * the window size. A published list goes through show(), which gives paper, texts, hint and pieces
 * their new state under one animation. A new size goes through layOut(), which derives one scale
 * from the placement and hands it on. The paper's fade runs on one animated mix, which also blends
 * the ink of header, hint and signature. Before another list appears, prepare() can have its paper
 * and gift looks painted ahead.
 */
#include "Views/Sheet/SheetScene.h"

#include "Model/ListKeeper.h"

#include "Drawing/PaperLook.h"
#include "Drawing/SnowPainter.h"
#include "Drawing/StickerGlyph.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Sheet.h"
#include "Platform/MotionPreference.h"
#include "Support/SheetVisibility.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Shared/ItemTraits.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Shared/SheetStacking.h"
#include "Views/Sheet/BubbleStack.h"
#include "Views/Sheet/DropHighlightItem.h"
#include "Views/Sheet/EmptyHintItem.h"
#include "Views/Sheet/HeaderItem.h"
#include "Views/Sheet/ItemPresence.h"
#include "Views/Sheet/PageLayer.h"
#include "Views/Sheet/PaperItem.h"
#include "Views/Sheet/SheetPieces.h"
#include "Views/Sheet/SignatureItem.h"
#include "Views/Sheet/SnowItem.h"

#include <QEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// The leg of the paper's folded corner, in page points.
constexpr double foldLeg = 30;

// Outside 0..1 an end colour is returned as it is, so a t that overshoots does not extrapolate.
// Red from 0.2 to 0.6 at t 0.25 gives 0.3.
QColor blend(const QColor &from, const QColor &to, double t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

SheetScene::SheetScene(SheetContext &context, QObject *parent)
    : QGraphicsScene(parent)
    , m_context(context)
    , m_paperMotion(context.clock, [this] { paperFrame(); })
{
    // The items must exist before anything below touches them. The paper's style is set before
    // show(), so the first list starts no fade, and layOut() comes before it so that the pieces
    // are made at the placement's scale.
    build();
    const WishList &list = context.store.list();
    m_paper->setStyle(list.paper);
    m_previousInk = m_newInk = PaperLook::ink(list.paper).toQColor();
    layOut();
    show(list, AnimationSpec::none());
    m_snow->setSnowing(context.preferences && context.preferences->snow(), false);
    updateSnowMotion();
    m_highlight->setTargeted(context.store.isDropTargeted());
    m_bubbles->setBusy(context.store.busyCount() > 0);
    m_bubbles->setToast(context.store.toast());
    m_bubbles->setNotice(context.store.notice());
    connectSources();
}

SheetScene::~SheetScene()
{
    // The delayed call and the keeper's callback both hold a pointer to this scene, so they are
    // withdrawn before it goes.
    m_context.scheduler.cancel(m_settle);
    if (m_context.keeper)
        m_context.keeper->setPrepare({});
    m_pieces.reset(); // its items go before the layer that holds them
    m_hintPresence.reset();
}

void SheetScene::makeOutlinesAhead()
{
    // Made once for all (unions of paths), on the looks' threads while the window comes up: the first
    // frame finds them made, and the stickers' places need only their boxes.
    for (const StickerKind kind : allStickerKinds())
        m_context.looks.start([kind] { StickerGlyph::outline(kind, 100); });
}

void SheetScene::build()
{
    makeOutlinesAhead();
    m_page = new PageLayer(false);
    // Only the page is added to the scene; the other items come in as its descendants. Paper,
    // highlight and bubbles lie beside the content layer, ordered against it by their z values.
    addItem(m_page);
    m_paper = new PaperItem(m_page);
    m_paper->setZValue(SheetStacking::paper);
    m_content = new PageLayer(true, m_page);
    m_content->setZValue(SheetStacking::content);
    m_highlight = new DropHighlightItem(m_context.clock, m_page);
    m_highlight->setZValue(SheetStacking::highlight);
    m_bubbles = new BubbleStack(m_context.clock, m_page);
    m_bubbles->setZValue(SheetStacking::bubbles);

    m_header = new HeaderItem(m_context.clock, m_content);
    m_header->setZValue(SheetStacking::header);
    m_hint = new EmptyHintItem(m_content);
    m_hint->setZValue(SheetStacking::hint);
    m_pieces = std::make_unique<SheetPieces>(m_context, *m_content);
    m_signature = new SignatureItem(m_content);
    m_signature->setZValue(SheetStacking::signature);
    m_snow = new SnowItem(m_context.clock, m_content);
    m_snow->setZValue(SheetStacking::snow);
    const WishList &list = m_context.store.list();
    m_hintPresence = std::make_unique<ItemPresence>(*m_hint, m_context.clock, Transition::opacity(),
                                                    list.items.empty() && list.stickers.empty());
}

void SheetScene::connectSources()
{
    ListStore &store = m_context.store;
    connect(&store, &ListStore::listChanged, this, &SheetScene::show);
    if (m_context.keeper)
        m_context.keeper->setPrepare(
            [this](const WishList &list, std::function<void()> done) { prepare(list, std::move(done)); });
    connect(&store, &ListStore::isDropTargetedChanged, this, [this](bool on) { m_highlight->setTargeted(on); });
    connect(&store, &ListStore::busyCountChanged, this, [this](qint64 count) { m_bubbles->setBusy(count > 0); });
    connect(&store, &ListStore::toastChanged, this,
            [this](const std::optional<ListStore::Toast> &toast, const AnimationSpec &) { m_bubbles->setToast(toast); });
    connect(&store, &ListStore::noticeChanged, m_bubbles, &BubbleStack::setNotice);
    connect(m_bubbles, &BubbleStack::noticeClicked, &store, &ListStore::dismissNotice);
    connect(&store, &ListStore::imagesChanged, this, [this] { m_pieces->refresh(m_placement.scale); });
    if (m_context.preferences)
        connect(m_context.preferences, &Preferences::snowChanged, this, [this](bool on) { m_snow->setSnowing(on); });
    if (m_context.visibility)
        connect(m_context.visibility, &SheetVisibility::allowsMotionChanged, this, &SheetScene::updateSnowMotion);
    if (m_context.motion)
        connect(m_context.motion, &MotionPreference::changed, this, &SheetScene::updateSnowMotion);
}

QGraphicsObject *SheetScene::page() const
{
    return m_page;
}

QGraphicsObject *SheetScene::content() const
{
    return m_content;
}

GiftItem *SheetScene::gift(const QUuid &id) const
{
    return m_pieces->gift(id);
}

StickerItem *SheetScene::sticker(const QUuid &id) const
{
    return m_pieces->sticker(id);
}

const QHash<QUuid, GiftItem *> &SheetScene::gifts() const
{
    return m_pieces->gifts();
}

const QHash<QUuid, StickerItem *> &SheetScene::stickers() const
{
    return m_pieces->stickers();
}

// Goes by the list, not by the items: leaving gifts do not count, a gift without an item gives
// false, and an empty list gives true.
bool SheetScene::showsEveryGift() const
{
    for (const WishItem &item : m_context.store.list().items) {
        const GiftItem *gift = m_pieces->gift(item.id);
        if (!gift || !gift->paintedWhole())
            return false;
    }
    return true;
}

void SheetScene::setContentSize(QSizeF size)
{
    size = ItemTraits::drawableSize(size);
    if (size == m_contentSize)
        return;
    // A sheet already shown changes size: a corner resize.
    const bool shown = !m_contentSize.isEmpty();
    m_contentSize = size;
    layOut(shown);
}

void SheetScene::layOut(bool resizing)
{
    const double before = m_placement.scale;
    m_placement = SheetLayout::rect(m_contentSize);
    const double s = m_placement.scale;
    // A resize can leave the scale alone: from 1000 × 800 to 1100 × 800 the height still limits
    // the sheet, so nothing needs stretching. Otherwise stretching is switched on before the new
    // scale is handed out below, so the items are already in that state when they get it.
    if (resizing && s != before)
        stretchUntilStill();
    const QSizeF pageSize(Sheet::width * s, Sheet::height * s);
    setSceneRect(QRectF(QPointF(0, 0), m_contentSize));
    // The page alone carries the offset in the window; its children are sized from its corner.
    m_page->setPos(m_placement.rect.topLeft());
    m_page->setSize(pageSize);
    m_paper->setSize(pageSize);
    m_paper->setFold(foldLeg * s);
    m_content->setSize(pageSize);
    m_header->setSheetScale(s);
    m_hint->setSheetScale(s);
    m_signature->setSheetScale(s);
    m_snow->setSize(pageSize);
    m_highlight->setPage(pageSize, s);
    m_bubbles->setPage(pageSize, s);
    m_context.images.setShownScale(largestPixelsPerPoint());
    m_pieces->refresh(s);
}

double SheetScene::largestPixelsPerPoint() const
{
    const QList<QGraphicsView *> shown = views();
    QScreen *screen = !shown.isEmpty() && shown.first()->screen() ? shown.first()->screen()
                                                                   : QGuiApplication::primaryScreen();
    // A sheet larger than its screen (a window beyond it) counts by quarters, so that a resize does not ask
    // for the pictures again at every step.
    const auto quarters = [](double scale) { return std::ceil(scale * 4) / 4; };
    if (!screen)
        return quarters(m_placement.scale);
    const double largest = SheetLayout::rect(QSizeF(screen->availableSize())).scale;
    // Up to the largest sheet the screen can hold, that sheet's scale is the answer, so it stays
    // the same during a resize. If it is 1.2 and the sheet is at 1.3, the result is 1.5, or 3
    // pixels per point at a pixel ratio of 2.
    const double sheet = m_placement.scale > largest ? quarters(m_placement.scale) : largest;
    return sheet * screen->devicePixelRatio();
}

void SheetScene::stretchUntilStill()
{
    setStretching(true);
    // Each change of scale puts the end off again, so stretching stops only once the scale has
    // kept still for the whole delay.
    m_context.scheduler.cancel(m_settle);
    m_settle = m_context.scheduler.schedule(GiftItem::rescaleDelay, [this] {
        m_settle = 0;
        setStretching(false);
    });
}

void SheetScene::setStretching(bool on)
{
    m_paper->setStretching(on);
    m_header->setStretching(on);
    m_hint->setStretching(on);
    m_signature->setStretching(on);
    m_pieces->setStretching(on);
}

void SheetScene::show(const WishList &list, const AnimationSpec &animation)
{
    // The transaction lasts until the method returns; the hint takes its animation from
    // Motion::currentAnimation() within it.
    const Motion::Transaction transaction{Motion::Animation(animation)};
    showPaper(list.paper, animation);
    m_header->setTexts(list.title, list.greeting, list.message);
    m_signature->setText(list.signature);
    m_hintPresence->setPresent(list.items.empty() && list.stickers.empty(), Motion::currentAnimation());
    m_pieces->show(list, m_placement.scale, animation);
}

void SheetScene::prepare(const WishList &list, std::function<void()> done)
{
    const QList<QGraphicsView *> shown = views();
    QGraphicsView *view = shown.isEmpty() ? nullptr : shown.first();
    // Without a visible view nothing is painted ahead, but done is still called, at once, so the
    // caller can go on.
    if (!view || !view->isVisible()) {
        done();
        return;
    }
    const double density = view->viewport()->devicePixelRatioF();
    // Its paper too: the frame that shows it finds it painted.
    m_paper->paintAhead(list.paper, density, m_context.looks);
    // The looks are painted for the page at rest: the turn and swell of its entrance or a drop pass, and
    // what is put down under them meanwhile is a copy of the look it comes to rest on.
    QTransform contentToScene = m_content->sceneTransform();
    // With C the content's place in the page, T the page's own transform and P its position,
    // contentToScene is C T P and pageToScene is T P. Undoing T P leaves C, and undoing T before
    // applying T P again leaves C P: the turn and swell go, the position stays.
    if (!m_page->transform().isIdentity()) {
        const QTransform pageToScene = m_page->sceneTransform();
        contentToScene = contentToScene * pageToScene.inverted() * m_page->transform().inverted() * pageToScene;
    }
    // Transforms apply from left to right: layer to scene, scene to viewport, then viewport points
    // to device pixels.
    const QTransform layerToDevice =
        contentToScene * view->viewportTransform() * QTransform::fromScale(density, density);
    m_pieces->prepare(list, m_placement.scale, layerToDevice, view->renderHints(), this, std::move(done));
}

void SheetScene::showPaper(PaperStyle paper, const AnimationSpec &animation)
{
    if (paper != m_paper->style()) {
        // Taken before m_newInk and the mix change, since ink() reads both. A switch half-way
        // through a fade then starts from the blended colour, not from either paper's ink.
        m_previousInk = ink();
        m_newInk = PaperLook::ink(paper).toQColor();
        if (animation.isNone()) {
            m_paper->setStyle(paper);
            m_paperMix.jump(1);
        } else {
            m_paper->fadeTo(paper);
            m_paperMix.jump(0);
            m_paperMotion.set(m_paperMix, 1, Motion::Animation(animation));
        }
    }
    // Needed even when the paper is unchanged: on the first show() this gives header, hint and
    // signature their ink.
    paperFrame();
}

QColor SheetScene::ink() const
{
    return blend(m_previousInk, m_newInk, m_paperMotion.value(m_paperMix));
}

// Runs for the frames of the paper's fade and at the end of showPaper(). Paper and ink read the
// same mix, so they change together.
void SheetScene::paperFrame()
{
    m_paper->setMix(m_paperMotion.value(m_paperMix));
    const QColor shown = ink();
    m_header->setInk(shown);
    m_hint->setInk(shown);
    m_signature->setInk(shown);
}

void SheetScene::updateSnowMotion()
{
    // A missing motion preference counts as no reduction, and a missing visibility as motion
    // allowed.
    const bool reduce = m_context.motion && m_context.motion->reduceMotion();
    const bool allows = !m_context.visibility || m_context.visibility->allowsMotion();
    m_snow->setMotionAllowed(!SnowSchedule::paused(reduce, allows));
}

bool SheetScene::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        m_snow->setWindowActive(event->type() == QEvent::WindowActivate);
    // The snow only listens in; the scene still needs the event for its own handling of
    // activation.
    return QGraphicsScene::event(event);
}
