#include "Views/Gift/GiftItem.h"

#include "Drawing/PaperLook.h"
#include "Import/ScissorPath.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/SheetState.h"
#include "Views/Shared/CrumpleEffect.h"
#include "Views/Shared/SheetContext.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

Motion::Animation chosen(const AnimationSpec &animation)
{
    return animation.isNone() ? Motion::currentAnimation() : Motion::Animation(animation);
}

ScissorPath::Polygon polygonOf(const std::vector<Point> &points)
{
    ScissorPath::Polygon polygon;
    polygon.reserve(points.size());
    for (const Point &p : points)
        polygon.push_back({p.x, p.y});
    return polygon;
}

} // namespace

GiftItem::GiftItem(SheetContext &context, const QUuid &id, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_context(context)
    , m_id(id)
    , m_animator(context.clock, [this] { presentFrame(); })
    , m_arrival(1), m_turn(1), m_tape(1), m_liveScale(1)
{
    ListStore &store = m_context.store;
    SheetState &sheet = m_context.sheet;
    connect(&sheet, &SheetState::selectionChanged, this,
            [this](const std::optional<QUuid> &selection, const AnimationSpec &animation) {
                showSelection(selection == m_id, animation);
            });
    connect(&sheet, &SheetState::crumplingIDsChanged, this, [this](const QSet<QUuid> &ids, const AnimationSpec &a) {
        setCrumpling(ids.contains(m_id), a);
    });
    connect(&sheet, &SheetState::freshIDsChanged, this, [this](const QSet<QUuid> &ids, const AnimationSpec &) {
        m_fresh = ids.contains(m_id);
        updateHits();
    });
    // Pictures are never read here: the cache's readers bring them in, and the gift fills in. Its look is
    // painted again only when its picture is another.
    connect(&store, &ListStore::imagesChanged, this, [this] {
        if (!m_shown)
            return;
        const bool another = takePicture();
        m_context.images.want(m_item);
        if (another)
            pictureChanged();
    });
    connect(&m_context.images, &ImageCache::pictureArrived, this, [this](const QString &name) {
        if (m_shown && name == m_item.imageFile && takePicture())
            pictureChanged();
    });
}

GiftItem::~GiftItem()
{
    m_context.scheduler.cancel(m_rescale);
    m_context.scheduler.cancel(m_settleTurn);
    m_painting.cancel(); // not painted if not begun
    stopEntrance();
}

void GiftItem::stopEntrance()
{
    if (!m_entrance || !m_entrance->isRunning())
        return;
    // Gone mid-entrance: nothing more is shown or heard, the id only leaves the fresh ones, later, since
    // the store may be publishing right now.
    m_entrance.reset();
    QPointer<SheetState> sheet(&m_context.sheet);
    const QUuid id = m_id;
    QMetaObject::invokeMethod(
        sheet.data(),
        [sheet, id] {
            if (sheet && sheet->freshIDs().contains(id))
                sheet->removeFresh(id);
        },
        Qt::QueuedConnection);
}

void GiftItem::leave()
{
    m_left = true;
    stopEntrance();
    updateHits();
}

void GiftItem::settleAtOnce()
{
    m_arrived = m_rotated = m_taped = true;
    m_cutting = m_offcutVisible = m_offcutFalling = false;
    m_arrival.jump(1);
    m_turn.jump(1);
    m_tape.jump(1);
    m_fall.jump(0);
}

void GiftItem::show(const WishItem &item, double s, const AnimationSpec &animation)
{
    const QColor ink = PaperLook::ink(m_context.store.list().paper).toQColor();
    if (m_left) {
        // Back while it was fading out: shown whole, as a gift that is not new.
        m_left = false;
        settleAtOnce();
        updateHits();
        updateGeometry();
        present();
    }
    // A publication that leaves this gift as it is repaints nothing (another gift moved); its picture,
    // when not in yet, comes by itself.
    if (m_shown && item == m_item && s == m_s && ink == m_ink)
        return;
    const bool pictureChanged = !m_shown || item.imageFile != m_item.imageFile;
    const bool sizeChanged = !m_shown || item.width != m_item.width || item.imageAspect != m_item.imageAspect;
    // Only the sheet scale moved (a corner resize): the look kept is stretched until the scale is still.
    const bool scaleChanged = m_shown && s != m_s;
    const bool scaleOnly = scaleChanged && item == m_item && ink == m_ink;
    const KeptLook kept{m_cache, m_cacheTransform, m_cacheOffset, m_cacheScale};
    // Only moved (a nudge, a move from elsewhere): the painted look is kept and placed anew.
    WishItem moved = m_item;
    moved.center = item.center;
    const bool onlyMoved = m_shown && !scaleChanged && moved == item && ink == m_ink && !m_picture.isNull();
    m_item = item;
    m_s = std::isfinite(s) && s > 0 ? s : 0.0;
    m_ink = ink;
    if (pictureChanged)
        takePicture();
    if (!m_shown) {
        firstShow();
    } else {
        // Along the publication's own animation: a gesture's commit carries the spring it ends with.
        const Motion::Animation along(animation);
        const Point centre{item.center.x + m_drag.x(), item.center.y + m_drag.y()};
        m_animator.set(m_centreX, centre.x, along);
        m_animator.set(m_centreY, centre.y, along);
        m_animator.set(m_width, item.width, along);
        m_animator.set(m_rotation, item.rotation, along);
    }
    if (!onlyMoved)
        updateGeometry();
    present(!onlyMoved);
    if (scaleChanged && !pictureChanged && !sizeChanged)
        deferRescale(scaleOnly ? kept : KeptLook{});
    m_context.images.want(m_item); // last: a reader that answers at once finds the gift shown
}

void GiftItem::firstShow()
{
    m_shown = true;
    const SheetState &sheet = m_context.sheet;
    m_selected = sheet.selection() == m_id;
    m_fresh = sheet.freshIDs().contains(m_id);
    m_crumpling = sheet.crumplingIDs().contains(m_id);
    m_centreX.jump(m_item.center.x);
    m_centreY.jump(m_item.center.y);
    m_width.jump(m_item.width);
    m_rotation.jump(m_item.rotation);
    m_crumple.jump(m_crumpling ? 1 : 0);
    if (m_fresh) {
        m_arrived = m_rotated = m_taped = false;
        m_offcutVisible = true;
        m_arrival.jump(0);
        m_turn.jump(0);
        m_tape.jump(0);
        m_entrance = std::make_unique<GiftEntrance>(
            m_context.scheduler,
            GiftEntrance::Hooks{.step = [this](GiftEntrance::Step step) { entranceStep(step); },
                                .play = m_context.play});
        const double height = m_item.width / std::max(0.05, m_item.imageAspect);
        m_entrance->start(ScissorPath::perimeter(polygonOf(m_item.cutPolygon), m_item.width, height));
    }
    m_controls.jump(showsControls() ? 1 : 0);
    updateHits();
}

void GiftItem::entranceStep(GiftEntrance::Step step)
{
    using Step = GiftEntrance::Step;
    switch (step) {
    case Step::arrive:
        m_arrived = true;
        m_animator.set(m_arrival, 1, AnimationSpec::spring(0.38, 0.72));
        break;
    case Step::cut:
        m_cutStart = m_context.clock.now();
        m_cutting = true;
        m_animator.follow(m_cutStart + m_entrance->cutDuration());
        break;
    case Step::fall:
        m_offcutFalling = true;
        m_animator.set(m_fall, 1, AnimationSpec::easeIn(0.6));
        m_rotated = true;
        m_animator.set(m_turn, 1, AnimationSpec::spring(0.55, 0.55));
        break;
    case Step::cutEnds:
        m_cutting = false;
        break;
    case Step::tape:
        m_taped = true;
        m_animator.set(m_tape, 1, AnimationSpec::spring(0.32, 0.5));
        break;
    case Step::finish:
        m_offcutVisible = false;
        if (m_context.sheet.freshIDs().contains(m_id))
            m_context.sheet.removeFresh(m_id);
        break;
    }
    m_animator.set(m_controls, showsControls() ? 1 : 0, AnimationSpec::easeOut(0.15));
    updateHits();
    updateGeometry();
    present();
}

void GiftItem::showSelection(bool selected, const AnimationSpec &animation)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_animator.set(m_controls, showsControls() ? 1 : 0, chosen(animation));
    updateGeometry();
    present();
}

void GiftItem::setCrumpling(bool crumpling, const AnimationSpec &animation)
{
    if (crumpling == m_crumpling)
        return;
    m_crumpling = crumpling;
    m_animator.set(m_crumple, crumpling ? 1 : 0, chosen(animation));
    updateHits();
    present();
}

bool GiftItem::takesHits() const
{
    return !m_left && GiftRules::takesHits(m_arrived, m_cutting, m_taped, m_fresh, m_crumpling);
}

void GiftItem::updateHits()
{
    const bool on = takesHits();
    setAcceptedMouseButtons(on ? Qt::LeftButton : Qt::NoButton);
    setAcceptHoverEvents(on);
    if (!on && m_hovering) {
        m_hovering = false;
        m_animator.set(m_hover, 0, AnimationSpec::easeOut(0.15));
    }
}

double GiftItem::widthShare(double t) const
{
    return m_item.width > 0 ? m_width.value(t) / m_item.width : 1;
}

double GiftItem::partsScale(double t) const
{
    const double k = m_partsLive.value(t) / widthShare(t);
    return std::isfinite(k) && k > 0 ? k : 1.0;
}

void GiftItem::present(bool repaint)
{
    const double t = m_animator.now();
    const double parts = partsScale(t);
    if (parts != m_partsScale && m_geometry) {
        placeParts(parts);
        repaint = true;
    }
    const double crumple = m_crumple.value(t);
    const CrumpleEffect::Amounts crumpled = CrumpleEffect::at(crumple);
    const double lift = m_lift.value(t);
    const double arrival = m_arrival.value(t);
    // The frame is laid out at the stored width; a width on its way there shows as a scale, which the
    // parts drawn at their own size take back (partsScale).
    const double scale = (1 + 0.18 * (1 - arrival)) * (1 + 0.06 * lift + 0.015 * m_hover.value(t) * (1 - lift))
        * m_liveScale.value(t) * widthShare(t) * crumpled.scale;
    const QPointF half(m_frame.width() / 2, m_frame.height() / 2);
    setPos(QPointF(m_centreX.value(t), m_centreY.value(t)) * m_s - half);
    setTransformOriginPoint(half);
    setScale(std::isfinite(scale) ? std::max(scale, 0.0) : 1.0);
    setRotation(m_rotation.value(t) * m_turn.value(t) + m_liveRotation.value(t) + crumpled.rotation);
    // The crumple's fade is painted; its blur is an effect on the whole item, there only while it crumples.
    CrumpleEffect::applyBlur(*this, crumple);
    if (repaint)
        refresh();
}

void GiftItem::presentFrame()
{
    // A frame that only moves, turns or scales the gift keeps its painted look (the paint compares
    // the transform); the look is painted afresh when what it shows changes, and during the cut.
    const double t = m_animator.now();
    const std::array<double, 7> look{m_arrival.value(t), m_controls.value(t), m_crumple.value(t),
                                     m_fall.value(t),    m_lift.value(t),     m_tape.value(t),
                                     partsScale(t)};
    const bool changed = m_cutting || look != m_framedLook;
    m_framedLook = look;
    present(changed);
}

void GiftItem::refresh()
{
    m_cache = QImage();
    update();
}

void GiftItem::deferRescale(const KeptLook &kept)
{
    m_cache = kept.image;
    m_cacheTransform = kept.transform;
    m_cacheOffset = kept.offset;
    m_cacheScale = kept.scale;
    m_context.scheduler.cancel(m_rescale);
    m_rescale = m_context.scheduler.schedule(rescaleDelay, [this] {
        m_rescale = 0;
        refresh();
    });
}

bool GiftItem::takePicture()
{
    const QImage held = m_context.images.held(m_item.imageFile);
    if (held.cacheKey() == m_picture.cacheKey())
        return false;
    m_picture = held;
    return true;
}

const QImage *GiftItem::picture() const
{
    // At most the size shown at the sheet's largest: the piece's ground scales it to the device once.
    return m_picture.isNull() ? nullptr : &m_picture;
}

bool GiftItem::showsWhole() const
{
    return !m_picture.isNull() || m_context.images.missing().contains(m_item.imageFile);
}

QColor GiftItem::ink() const
{
    return m_ink;
}
