// The gift's gestures, clicks and context menu.
#include "Views/Gift/GiftItem.h"

#include "Model/ListStore.h"
#include "Model/SheetState.h"
#include "Support/Langue.h"
#include "Views/Shared/SheetContext.h"

#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QPointer>
#include <QUrl>

using GiftRules::Live;

// Gestures are measured in the parent's coordinates because the item's own ones shift as it is
// moved, turned or scaled under the pointer. An item without a parent falls back on scene
// coordinates.
QPointF GiftItem::pagePoint(QPointF scenePos) const
{
    return parentItem() ? parentItem()->mapFromScene(scenePos) : scenePos;
}

void GiftItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Another button, or a gift not taking hits, counts as a press on nothing. Ignoring the event
    // lets Qt offer it to the items beneath.
    const Region region = event->button() == Qt::LeftButton && takesHits() ? hitRegion(event->pos()) : Region::none;
    if (region == Region::none) {
        event->ignore();
        return;
    }
    m_pressPage = pagePoint(event->scenePos());
    // Indexed by the number of the Region, so the order must follow that enum's, and a region
    // added there needs its place here.
    static constexpr Press presses[] = {Press::none, Press::remove, Press::knob, Press::tape, Press::piece};
    m_press = presses[int(region)];
    event->accept();
}

// What was pressed decides what a move does. Both paths change only what is shown: m_item and the
// store wait for the release.
void GiftItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF now = pagePoint(event->scenePos());
    if (m_press == Press::knob && isSettled()) {
        const QPointF centre = QPointF(m_item.center.x, m_item.center.y) * m_s;
        // The knob starts at the first move, measured from the press point. A plain click on it
        // therefore leaves m_knob empty, and endKnob commits nothing.
        if (!m_knob)
            m_knob = GiftRules::knobStart(m_pressPage, centre);
        m_live = GiftRules::knobLive(*m_knob, now, centre);
    } else if (m_press == Press::piece || m_press == Press::tape) {
        if (!m_isDragging) {
            // Until startsMove accepts the two points, the release still counts as a click. Once
            // the drag has begun this is not asked again, so coming back near the press point does
            // not turn it into a click.
            if (!isSettled() || !GiftRules::startsMove(m_pressPage, now))
                return;
            beginMove();
        }
        // Page distance divided by the sheet scale gives the units of the stored centre: 30 across
        // at m_s 2 is a drag of 15. A scale of 0 gives no drag instead of a division by zero.
        m_drag = m_s > 0 ? (now - m_pressPage) / m_s : QPointF();
        m_centreX.jump(m_item.center.x + m_drag.x());
        m_centreY.jump(m_item.center.y + m_drag.y());
        present(false);
        return;
    } else {
        return;
    }
    m_liveScale.jump(m_live.scale);
    m_liveRotation.jump(m_live.rotation);
    present();
}

void GiftItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Cleared before anything else, so that no early return leaves a press behind. A drag is then
    // ended ahead of the isSettled test, so that its lift and raised z are undone even if the gift
    // is unsettled by now.
    const Press press = std::exchange(m_press, Press::none);
    const QPointF now = pagePoint(event->scenePos());
    if (m_isDragging) {
        endMove(now - m_pressPage);
        return;
    }
    if (!isSettled())
        return;
    switch (press) {
    case Press::piece:
        m_context.sheet.select(m_id);
        break;
    case Press::tape:
        cycleTape();
        break;
    case Press::remove:
        // The release must still be over the control: sliding off before letting go calls the
        // removal off.
        if (hitRegion(event->pos()) == Region::remove)
            perform(GiftMenu::Action::remove);
        break;
    case Press::knob:
        endKnob();
        break;
    case Press::none:
    // Qt sends a release after the double-click too. The editor has been asked for by then, so
    // this release must not select or change the tape.
    case Press::doubleClick:
        break;
    }
}

void GiftItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !takesHits() || hitRegion(event->pos()) == Region::none) {
        event->ignore();
        return;
    }
    m_press = Press::doubleClick;
    if (isSettled())
        openEditor();
}

void GiftItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    // Noted even while the gift is unsettled, though the hover fades in only when it is settled.
    m_hovering = true;
    m_animator.set(m_hover, isSettled() ? 1 : 0, AnimationSpec::easeOut(0.15));
}

void GiftItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    switch (hitRegion(event->pos())) {
    case Region::remove:
        setToolTip(Langue::texte(QStringLiteral("Retirer de la liste")));
        break;
    case Region::knob:
        setToolTip(Langue::texte(QStringLiteral("Glisse pour tourner et agrandir")));
        break;
    case Region::tape:
        setToolTip(Langue::texte(QStringLiteral("Clique pour changer de scotch")));
        break;
    default:
        // Cleared elsewhere, or the words of the last control would stay on the whole gift.
        setToolTip(QString());
    }
}

void GiftItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    m_hovering = false;
    m_animator.set(m_hover, 0, AnimationSpec::easeOut(0.15));
}

void GiftItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (!takesHits() || !isSettled() || hitRegion(event->pos()) == Region::none) {
        event->ignore();
        return;
    }
    QMenu *menu = buildMenu();
    // popup returns at once and the menu has no parent, so it has to delete itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->screenPos());
    event->accept();
}

QMenu *GiftItem::buildMenu()
{
    auto *menu = new QMenu;
    // The menu is not the gift's child and can outlive it. The QPointer turns null when the gift
    // is deleted, and a choice made after that does nothing.
    const QPointer<GiftItem> self(this);
    for (const GiftMenu::Entry &entry : menuEntries()) {
        if (entry.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.text, menu, [self, what = entry.action] {
            if (self)
                self->perform(what);
        });
        action->setProperty("destructive", entry.destructive);
    }
    return menu;
}

void GiftItem::perform(GiftMenu::Action action)
{
    switch (action) {
    case GiftMenu::Action::editLabel:
        openEditor();
        break;
    case GiftMenu::Action::openLink:
        openLink();
        break;
    case GiftMenu::Action::bringToFront:
        m_context.store.bringToFront(m_id);
        break;
    case GiftMenu::Action::cycleTape:
        cycleTape();
        break;
    case GiftMenu::Action::remove:
        m_context.store.crumpleThenRemove({m_id}, QStringLiteral("Retirer de la liste"));
        break;
    }
}

void GiftItem::beginMove()
{
    m_isDragging = true;
    m_animator.set(m_lift, 1, AnimationSpec::spring(0.25, 0.7));
    // Kept for endMove to put back. The 10 lifts the gift over siblings whose z is less than 10
    // above its own.
    m_restingZ = zValue();
    setZValue(m_restingZ + 10);
    m_context.sheet.select(m_id);
}

// translation is in page coordinates, not yet divided by the sheet scale, which is why moveEnd is
// handed m_s with it.
void GiftItem::endMove(QPointF translation)
{
    WishItem moved = m_item;
    moved.center = GiftRules::moveEnd(m_item.center, translation, m_s);
    setZValue(m_restingZ);
    const AnimationSpec spring = AnimationSpec::spring(0.32, 0.68);
    m_isDragging = false;
    m_drag = QPointF();
    m_animator.set(m_lift, 0, spring);
    // Back towards the stored centre; the publication takes it on to the new one along the same spring.
    m_animator.set(m_centreX, m_item.center.x, spring);
    m_animator.set(m_centreY, m_item.center.y, spring);
    m_context.store.update(moved, QStringLiteral("Déplacer le cadeau"), ListStore::Stacking::toFront, spring);
    if (m_context.play)
        m_context.play(SheetSound::tap);
}

void GiftItem::settleLive(const AnimationSpec &spring)
{
    // What the live values show passes into the width and rotation shown, which then spring back
    // to the stored ones; the commit's publication takes them on to the new ones. The parts drawn at
    // their own size keep the live scale and spring back to their size along the same spring.
    const double t = m_animator.now();
    // These three must read the live values before they are reset below. With a width of 200 and a
    // live scale of 1.5, the width jumps to 300 as the scale jumps to 1: the product stays 300,
    // nothing flickers, and the spring runs from 300 back to 200.
    m_width.jump(m_width.value(t) * m_liveScale.value(t));
    m_rotation.jump(m_rotation.value(t) + m_liveRotation.value(t));
    m_partsLive.jump(m_partsLive.value(t) * m_liveScale.value(t));
    m_live = {};
    m_liveScale.jump(1);
    m_liveRotation.jump(0);
    m_animator.set(m_width, m_item.width, spring);
    m_animator.set(m_rotation, m_item.rotation, spring);
    m_animator.set(m_partsLive, 1, spring);
    present();
}

// Each call replaces the live values and adds nothing to the last ones, so live has to be counted
// from the start of the pinch.
void GiftItem::pinchChanged(const Live &live)
{
    if (!isSettled())
        return;
    m_live = live;
    m_liveScale.jump(live.scale);
    m_liveRotation.jump(live.rotation);
    present();
}

void GiftItem::pinchEnded(std::optional<double> magnification, std::optional<double> degrees)
{
    if (!isSettled())
        return;
    // Worked out from the stored width and rotation, not from those shown. Either half of the
    // gesture may be missing.
    const GiftRules::Fit fit = GiftRules::pinchEnd(m_item.width, m_item.rotation, magnification, degrees);
    commitFit(fit, QStringLiteral("Ajuster le cadeau"));
}

void GiftItem::endKnob()
{
    // Reads and empties m_knob in one step, so one knob gesture commits at most once.
    if (!std::exchange(m_knob, std::nullopt))
        return;
    commitFit(GiftRules::knobEnd(m_item.width, m_item.rotation, m_live), QStringLiteral("Tourner et agrandir"));
}

void GiftItem::commitFit(const GiftRules::Fit &fit, const QString &actionName)
{
    WishItem fitted = m_item;
    fitted.width = fit.width;
    fitted.rotation = fit.rotation;
    const AnimationSpec spring = AnimationSpec::spring(0.3, 0.8);
    // Callers have worked out the fit already, so m_live can be cleared here. This goes before the
    // update so that the publication's targets replace the ones set here, not the reverse.
    settleLive(spring);
    m_context.store.update(fitted, actionName, ListStore::Stacking::inPlace, spring);
}

void GiftItem::cycleTape()
{
    // Tested here as well because a menu stays open while the gift changes: it may be unsettled by
    // the time the entry is chosen.
    if (!isSettled())
        return;
    m_context.store.cycleTape(m_id);
    if (m_context.play)
        m_context.play(SheetSound::pop);
}

void GiftItem::openEditor()
{
    if (!m_context.editLabel)
        return;
    // The upright rectangle around the turned frame: a 100 by 100 gift at 45 degrees gives about
    // 141 by 141. The first view carries it to screen coordinates; with no view the anchor stays
    // in scene coordinates.
    const QRectF frame = mapToScene(QRectF(QPointF(), m_frame)).boundingRect();
    QRect anchor = frame.toAlignedRect();
    if (scene() && !scene()->views().isEmpty()) {
        const QGraphicsView *view = scene()->views().constFirst();
        const QRect inView = view->mapFromScene(frame).boundingRect();
        anchor = QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    m_context.editLabel(m_id, anchor);
}

void GiftItem::openLink()
{
    const std::optional<QString> address = m_item.linkAddress();
    if (!address)
        return;
    const QUrl url(*address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only http and https reach the callback. A file: or mailto: address, or one that strict
    // parsing rejects, ends here without a message.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    if (m_context.openLink)
        m_context.openLink(url);
}
