#pragma once

#include "Model/AnimationSpec.h"
#include "Model/WishList.h"
#include "Support/Scheduler.h"
#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"
#include "Views/Sticker/StickerMenu.h"

#include <QGraphicsObject>
#include <QPixmap>

#include <optional>

class QMenu;
struct SheetContext;

// A sticker on the page, kept by the scene under its id and updated in place on every publication.
// Its origin is the sticker's centre in scene points (page points × s); it follows the store's
// selection, fresh and crumpling ids itself. A move or a pinch is one commit when it ends; the menu
// resizes or peels it off, by its id, when a choice is made.
class StickerItem : public QGraphicsObject {
    Q_OBJECT
public:
    StickerItem(SheetContext &context, const QUuid &id, QGraphicsItem *parent = nullptr);
    ~StickerItem() override;

    const QUuid &id() const { return m_id; }
    const Sticker &sticker() const { return m_sticker; }

    // The sticker as the store publishes it, at the sheet scale s, changed along that animation (none:
    // at once).
    void show(const Sticker &sticker, double s, const AnimationSpec &animation);
    // While on, a new sheet scale shows the glyph drawn at the last one, stretched (a corner resize).
    void setStretching(bool on);

    // "Agrandir", "Rétrécir", a divider and "Décoller la gommette", added to menu; a choice made
    // once the item is gone does nothing.
    void fillMenu(QMenu &menu);
    // What a menu entry does to the sticker of this id as the store holds it now; nothing once the
    // sticker has left the list or is being crumpled.
    void perform(StickerMenu::Action action);
    // A pinch from the view's router: in progress (magnification and turn in degrees, each possibly
    // absent) and its end, one commit clamped to the sticker's sizes.
    bool isPinchable() const { return !m_crumpling; }
    void pinchChanged(std::optional<double> magnification, std::optional<double> degrees);
    void pinchEnded(std::optional<double> magnification, std::optional<double> degrees);

    // What is shown now: the uniform scale, the turn in degrees and the displayed box side.
    double presentedScale() const;
    double presentedRotation() const;
    double presentedSide() const;
    bool isDragging() const { return m_dragging; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    SheetContext &m_context;

private:
    void resize(const Sticker &stored, double factor);
    void commit(const Sticker &changed, const char *actionName, const AnimationSpec &animation);
    void startEntrance();
    void endEntrance();
    void followCrumpling(const AnimationSpec &animation);
    void refresh();
    bool selected() const;
    const QPixmap &glyph(double side, double ratio);

    QUuid m_id;
    Sticker m_sticker;
    double m_s = 1;
    bool m_shown = false;
    Animator m_animator;
    AnimatedValue m_x, m_y, m_side, m_rotation; // displayed centre, box side and stored turn
    AnimatedValue m_appear{1}, m_lift{1}, m_liveScale{1}, m_liveRotation{0}, m_crumple{0};
    QPointF m_drag;       // page points
    QPointF m_pressScene; // where the left button went down
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_crumpling = false;
    double m_restZ = 0;
    Scheduler::Ticket m_entrance = 0;
    QRectF m_bounds;
    QPixmap m_glyph;
    double m_glyphSide = -1, m_glyphRatio = -1;
    bool m_stretching = false;
};
