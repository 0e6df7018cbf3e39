/*
 * Draws a gift in the coordinates of its picture frame. GiftGeometry works out the places of the
 * parts from the item and the sheet scale; paint then applies the pose's opacity, turn and scale
 * once and lays down piece, caption and tape in that order, the later over the earlier. The three
 * layer functions take a geometry made beforehand, which must come from the same item and scale as
 * the call.
 */
#include "Drawing/GiftPainter.h"

#include "Drawing/CutGeometry.h"
#include "Drawing/CutoutPiece.h"
#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/CutOutline.h"
#include "Drawing/TapeView.h"

#include <QPainter>

#include <algorithm>

namespace {

// The floor of 0.05 keeps a zero or negative aspect from giving an infinite or negative height,
// and so limits the height to 20 widths. Width 100, aspect 2 and s 1.5 give 150 by 75.
QSizeF frameOf(const WishItem &item, double s)
{
    return {item.width * s, item.width / std::max(0.05, item.imageAspect) * s};
}

} // namespace

// Members are initialised in their order of declaration: frame must stay declared before cutBounds
// and tape, which are computed from it.
GiftGeometry::GiftGeometry(const WishItem &item, double s)
    : frame(frameOf(item, s)),
      cutBounds(CutGeometry(item.cutPolygon, frame).bounds),
      tape(TapePlacement::frame(frame.width(), s, CutGeometry(item.cutPolygon, frame), item.tapeAngle,
                                item.tapeOffset))
{
    if (item.title.isEmpty() && item.price.isEmpty())
        return;
    const double width = captionWidth(frame.width(), s);
    const ItemLabel::Layout label = ItemLabel::layout(item.title, item.price, s, width);
    // Centred under the cut outline rather than the frame, so the caption follows a piece cut off
    // to one side.
    captionRect = QRectF(QPointF(cutBounds.center().x() - width / 2, cutBounds.bottom() + 5 * s), label.size);
}

double GiftGeometry::captionWidth(double frameWidth, double s)
{
    // At s = 1 a frame 80 wide gets the minimum of 130, and one 200 wide gets 250.
    return std::max(1.25 * frameWidth, 130 * s);
}

namespace GiftPainter {

double rotation(const WishItem &item, const GiftPose &pose)
{
    // The pose's share applies to the stored angle alone: 6 degrees stored, half turned, with 2
    // live gives 5.
    return item.rotation * pose.turned + pose.liveRotation;
}

void paintPiece(QPainter &painter, const WishItem &item, const QImage *picture, double s, const GiftGeometry &g,
                const GiftPose &pose)
{
    // The shadow from the cut's outline, then the piece over it: the same pixels as the piece's own
    // alpha blurred, without painting the piece twice.
    if (pose.shadowOpacity > 0)
        CutOutline::paintShadow(painter, item.cutPolygon, g.frame, s, pose.edge,
                                Layer::Shadow{QColor::fromRgbF(0, 0, 0, float(pose.shadowOpacity)), pose.shadowRadius * s,
                                              QPointF(0.6 * s, pose.shadowDrop * s)},
                                pose.keep);
    CutoutPiece::paint(painter, picture, item.cutPolygon, g.frame, s, pose.edge, pose.keep);
}

void paintCaption(QPainter &painter, const WishItem &item, const QColor &ink, double s, const GiftGeometry &g,
                  const GiftPose &pose)
{
    // A null rectangle means there was no text to lay out; the negated test also turns away a NaN
    // opacity.
    if (g.captionRect.isNull() || !(pose.captionOpacity > 0))
        return;
    PainterKit::Saved saved(painter);
    painter.setOpacity(painter.opacity() * pose.captionOpacity);
    painter.translate(g.captionRect.topLeft());
    // Laid out again from the same text, scale and width as in GiftGeometry, so that the lines
    // break as they were measured.
    ItemLabel::paint(painter, ItemLabel::layout(item.title, item.price, s, g.captionRect.width()), ink);
}

void paintTape(QPainter &painter, const WishItem &item, const GiftGeometry &g, const GiftPose &pose)
{
    if (!(pose.tapeOpacity > 0))
        return;
    PainterKit::Saved saved(painter);
    painter.setOpacity(painter.opacity() * pose.tapeOpacity);
    const QPointF middle(g.tape.size.width() / 2, g.tape.size.height() / 2);
    // QTransform applies the last call first: the strip's middle goes to the origin, is scaled
    // there and goes back, so the strip grows about its own centre.
    QTransform grow;
    grow.translate(middle.x(), middle.y());
    grow.scale(pose.tapeScale, pose.tapeScale);
    grow.translate(-middle.x(), -middle.y());
    // Growth comes first, in the strip's own coordinates, then its placement in the frame; true
    // combines both with the gift's turn and scale already on the painter.
    painter.setTransform(grow * g.tape.transform(), true);
    TapeView::paint(painter, item.tape, TapePlacement::seed(item.id), g.tape.size, pose.keep);
}

void paint(QPainter &painter, const WishItem &item, const QImage *picture, const QColor &ink, double s,
           const GiftPose &pose)
{
    const GiftGeometry g(item, s);
    if (!PainterKit::drawable(g.frame) || !(pose.opacity > 0) || !(pose.scale > 0))
        return;
    PainterKit::Saved saved(painter);
    painter.setOpacity(painter.opacity() * pose.opacity);
    const QPointF centre(g.frame.width() / 2, g.frame.height() / 2);
    painter.translate(centre);
    painter.rotate(rotation(item, pose));
    painter.scale(pose.scale, pose.scale);
    painter.translate(-centre);
    paintPiece(painter, item, picture, s, g, pose);
    paintCaption(painter, item, ink, s, g, pose);
    paintTape(painter, item, g, pose);
}

} // namespace GiftPainter
