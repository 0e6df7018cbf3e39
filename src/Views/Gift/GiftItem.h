#pragma once

#include "Drawing/GiftPainter.h"
#include "Model/AnimationSpec.h"
#include "Model/WishList.h"
#include "Support/Scheduler.h"
#include "Views/Gift/GiftEntrance.h"
#include "Views/Gift/GiftMenu.h"
#include "Views/Gift/GiftRules.h"
#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"

#include <QColor>
#include <QFuture>
#include <QGraphicsObject>
#include <QPainter>

#include <array>
#include <QImage>
#include <QTransform>

#include <chrono>
#include <memory>
#include <optional>

struct SheetContext;
class QMenu;

// A gift on the page, kept by the scene under its id and updated in place on every publication.
// Its origin is the top-left corner of its picture frame; it scales and turns about the frame's
// centre. Gestures keep live values here and end in one store commit that carries the animation
// taking the live values back, so nothing jumps.
class GiftItem : public QGraphicsObject {
    Q_OBJECT
public:
    // How long the sheet scale stands still before the picture is scaled to it afresh.
    static constexpr std::chrono::milliseconds rescaleDelay{150};

    GiftItem(SheetContext &context, const QUuid &id, QGraphicsItem *parent = nullptr);
    ~GiftItem() override;

    const QUuid &id() const { return m_id; }
    const WishItem &item() const { return m_item; }

    // The gift as the store publishes it, at the sheet scale s, changed along that animation (none:
    // at once). The first call decides whether the entrance runs.
    void show(const WishItem &item, double s, const AnimationSpec &animation);

    // Its gift has left the list and it fades out: its entrance stops, it takes no more hits. Shown
    // again, it comes back whole.
    void leave();

    // Where it stands in its life on the sheet.
    bool isSettled() const { return GiftRules::settled(m_arrived, m_cutting, m_taped); }
    bool takesHits() const;
    bool isDragging() const { return m_isDragging; }
    // The live scale and rotation shown now, on top of the stored values.
    GiftRules::Live live() const { return m_live; }
    // Where the caption and the knob are drawn now, in the item's coordinates; null while not drawn.
    QRectF captionRect() const;
    QRectF knobRect() const;

    // A pinch from the view's router: live values while it goes on, one commit at its end.
    bool isPinchable() const { return takesHits() && isSettled(); }
    void pinchChanged(const GiftRules::Live &live);
    void pinchEnded(std::optional<double> magnification, std::optional<double> degrees);

    // The context menu's model and what its entries do.
    std::vector<GiftMenu::Entry> menuEntries() const { return GiftMenu::entries(m_item); }
    void perform(GiftMenu::Action action);

    // The look of a gift at rest (taped, not new, not selected), painted on any thread from values:
    // its picture scaled to the frame, under the device's linear transform (no move) and the
    // painter's hints. A new item offered it shows it at its first paint when it is still at rest
    // with the same values and a transform within rounding, instead of painting afresh.
    struct RestingLook {
        WishItem item;
        double scale = 0;
        QColor ink;
        QImage image;
        QTransform transform;
        QPointF offset;
        qint64 picture = 0; // the cache key of the picture it shows
    };
    static RestingLook paintResting(const WishItem &item, const QImage &picture, double s, const QColor &ink,
                                    const QTransform &linear, QPainter::RenderHints hints);
    // The linear part of the device transform of a gift at rest, under its layer's device transform.
    static QTransform restingLinear(const WishItem &item, const QTransform &layerToDevice);
    void offerLook(RestingLook look);
    // Whether the look shown now is the one painted ahead (none painted afresh since).
    bool showsLookPaintedAhead() const { return m_lookPaintedAhead; }
    // How many looks were asked of the looks' threads once a turn was still.
    quint64 looksAskedAfterTurns() const { return m_turnsPainted; }
    // Whether its last paint showed its picture, or the placeholder of a picture that cannot be read.
    bool paintedWhole() const { return m_paintedWhole; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    SheetContext &m_context;

private:
    // What a press lands on, in order of precedence.
    enum class Region { none, remove, knob, tape, piece };
    enum class Press { none, piece, tape, remove, knob, doubleClick };

    void firstShow();
    void stopEntrance();
    void settleAtOnce();
    void entranceStep(GiftEntrance::Step step);
    void showSelection(bool selected, const AnimationSpec &animation);
    void setCrumpling(bool crumpling, const AnimationSpec &animation);
    void updateHits();
    void updateGeometry();
    // Lays out what is drawn at its own size around the piece (caption, hint, tape, controls) at
    // parts scale k, with the bounds and the shape that follow.
    void placeParts(double k);
    // The tape strip as the parts show it, before it grows by the parts scale.
    TapePlacement::Frame tapeShown() const;
    // The share of the stored width shown now; the item scales by it.
    double widthShare(double t) const;
    // How much the parts drawn at their own size are scaled inside the item: they follow the live
    // scale of a gesture, and when it ends they spring back to their size along the commit's spring,
    // but not the width on its way, which is the piece's alone.
    double partsScale(double t) const;
    // Places the item; repaint false when only its position changed.
    void present(bool repaint = true);
    // The animator's frame: repaints the look only when what it shows changed.
    void presentFrame();
    const QImage *picture() const;
    // Takes what the cache holds of the gift's picture; whether it changed.
    bool takePicture();
    // Its picture is in, or cannot be read: nothing more will come.
    bool showsWhole() const;
    // The look painted last, in device pixels, with the sheet scale it was painted at.
    struct KeptLook {
        QImage image;
        QTransform transform;
        QPointF offset;
        double scale = 0;
    };
    // Keeps that look, stretched, and the picture as scaled, until the sheet scale has been still.
    void deferRescale(const KeptLook &kept);
    void paintStretched(QPainter &painter, QPointF origin);
    // Whether linear differs from the kept look's transform by a small turn or scale only.
    bool nearlyTurned(const QTransform &linear) const;
    static bool nearlyTurned(const QTransform &from, const QTransform &linear);
    // The kept look put down under the change from its transform to linear.
    void paintTurned(QPainter &painter, QPointF origin, const QTransform &linear);
    // Whether drawn (in the item's coordinates) lies wholly inside every item above that clips it (the
    // sheet's content).
    bool liesWithinClips(const QRectF &drawn) const;
    // Has the look painted afresh once linear has been the transform shown for rescaleDelay.
    void settleTurn(const QTransform &linear, QPainter::RenderHints hints);
    void stillOnKeptLook();
    void paintAfterTurn();
    // Its picture came in or changed: the look at rest with it is painted ahead while the one shown stays;
    // any other look is painted afresh.
    void pictureChanged();
    // The look at rest under linear painted on the looks' threads, then offered and taken at the next paint.
    void paintAhead(const QTransform &linear, QPainter::RenderHints hints);
    // Whether what is shown now is the look at rest that paintResting() paints.
    bool showsRestingLook() const;
    // Takes the look offered when it fits what would be painted now under linear.
    bool adoptOffered(const QTransform &linear);
    QColor ink() const;

    Region hitRegion(QPointF local) const;
    bool showsControls() const { return m_selected && isSettled(); }
    QPointF pagePoint(QPointF scenePos) const;
    void beginMove();
    void endMove(QPointF translation);
    void endKnob();
    // Ends a pinch or a knob drag: the live values fold into what is shown, one commit along spring.
    void settleLive(const AnimationSpec &spring);
    void commitFit(const GiftRules::Fit &fit, const QString &actionName);
    void cycleTape();
    void openEditor();
    void openLink();
    QMenu *buildMenu();

    // The look changed: paint afresh.
    void refresh();
    // keep: what the painters can keep for a later paint is kept (the gift is not moving).
    void paintLayers(QPainter &painter, bool keep);
    void paintOffcut(QPainter &painter, const QImage *picture);
    void paintOutline(QPainter &painter) const;
    void paintHint(QPainter &painter) const;
    void paintControls(QPainter &painter) const;

    QUuid m_id;
    WishItem m_item;
    double m_s = 1;
    bool m_shown = false;
    QColor m_ink;

    // Inputs from the store.
    bool m_selected = false;
    bool m_fresh = false;
    bool m_crumpling = false;
    bool m_left = false; // fading out of the sheet

    // Entrance states.
    bool m_arrived = true;
    bool m_cutting = false;
    double m_cutStart = 0;
    bool m_offcutVisible = false;
    bool m_offcutFalling = false;
    bool m_rotated = true;
    bool m_taped = true;

    // Gestures.
    bool m_isDragging = false;
    bool m_hovering = false;
    QPointF m_drag; // sheet points
    GiftRules::Live m_live;
    std::optional<GiftRules::KnobStart> m_knob;
    Press m_press = Press::none;
    QPointF m_pressPage; // view points on the page
    double m_restingZ = 0;

    // What is shown: stored values followed along their animations, and the states' shares.
    Animator m_animator;
    AnimatedValue m_centreX, m_centreY, m_width, m_rotation;
    AnimatedValue m_arrival, m_turn, m_fall, m_tape, m_lift, m_hover, m_liveScale, m_liveRotation;
    AnimatedValue m_crumple, m_controls;
    AnimatedValue m_partsLive{1}; // the live scale a gesture left the parts at, back to 1 after it
    double m_partsScale = 1;      // the parts scale the parts were placed at

    // Geometry of the frame at the stored width.
    QSizeF m_frame;
    std::optional<GiftGeometry> m_geometry;
    QRectF m_hintRect; // null unless the hint shows
    QRectF m_bounds;
    QPainterPath m_shape;
    QImage m_picture;       // as the cache holds it: null until read
    QImage m_cache;         // the look at rest in device pixels; null: paint afresh
    QTransform m_cacheTransform; // the device transform it was painted at, without its move
    QPointF m_cacheOffset;       // its corner from the item's origin, in device pixels
    double m_cacheScale = 0;     // the sheet scale it was painted at
    bool m_cacheWhole = false;   // whether it shows the picture, or the placeholder of one that cannot be read
    Scheduler::Ticket m_rescale = 0; // the picture scaled afresh once the sheet scale is still
    Scheduler::Ticket m_settleTurn = 0; // the look painted afresh once a turn is still
    QTransform m_turnedTo;              // the transform the kept look was last put down under
    QPainter::RenderHints m_turnedHints;
    QPainter::RenderHints m_hints;      // the painter's at the last paint
    quint64 m_turnsPainted = 0;         // looks asked of the looks' threads after a turn
    quint64 m_looksAsked = 0;           // looks asked of the looks' threads; the last one only is taken
    bool m_lookAhead = false;           // the last one asked is on its way
    QFuture<RestingLook> m_painting;    // that one
    std::array<double, 7> m_framedLook{}; // the look's animated values at the last frame

    std::unique_ptr<GiftEntrance> m_entrance;
    std::optional<RestingLook> m_offered; // painted ahead, until the first paint
    bool m_lookPaintedAhead = false;
    bool m_paintedWhole = false;
};
