#pragma once

#include "Drawing/ItemLabel.h"
#include "Drawing/TapePlacement.h"
#include "Model/WishList.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

class QImage;
class QPainter;

// How a gift shows at one moment: the live values of the gift view, or the gift at rest as the
// exported page draws it. Values, never a clock.
struct GiftPose {
    double scale = 1;        // about the frame's centre
    double turned = 1;       // share of the stored rotation shown (0 unturned, 1 turned)
    double liveRotation = 0; // degrees, added
    double opacity = 1;
    double edge = 1;          // strength of the piece's white edge
    double shadowOpacity = 0.24;
    double shadowRadius = 2.2; // before the sheet scale
    double shadowDrop = 2;     // downwards, before the sheet scale
    double captionOpacity = 1;
    double tapeScale = 1; // about the strip's centre
    double tapeOpacity = 1;
    // What is drawn along the cut and the tape strip kept to be put down again under the same transform;
    // false while the gift turns or scales at each frame.
    bool keep = true;

    // A gift as it rests on the sheet after its entrance.
    static GiftPose resting() { return {}; }
};

// Where a gift's parts go in its picture frame (origin at the frame's top-left corner).
struct GiftGeometry {
    QSizeF frame;              // item.width × s by item.width / max(0.05, aspect) × s
    QRectF cutBounds;          // the cut outline's bounding box
    QRectF captionRect;        // null without title and price
    TapePlacement::Frame tape;

    GiftGeometry(const WishItem &item, double s);

    // The caption's column width: max(1.25 w, 130 s).
    static double captionWidth(double frameWidth, double s);
};

namespace GiftPainter {

// The whole gift in its frame (0, 0, frame): piece over its shadow, caption, tape; the whole
// scaled and turned about the frame's centre.
void paint(QPainter &painter, const WishItem &item, const QImage *picture, const QColor &ink, double s,
           const GiftPose &pose);

// The layers one by one, in the untransformed frame, for a view that puts layers of its own between
// them; only the pose's shadow, edge, caption and tape values count.
void paintPiece(QPainter &painter, const WishItem &item, const QImage *picture, double s, const GiftGeometry &g,
                const GiftPose &pose);
void paintCaption(QPainter &painter, const WishItem &item, const QColor &ink, double s, const GiftGeometry &g,
                  const GiftPose &pose);
void paintTape(QPainter &painter, const WishItem &item, const GiftGeometry &g, const GiftPose &pose);

// The rotation the pose shows, in degrees.
double rotation(const WishItem &item, const GiftPose &pose);

} // namespace GiftPainter

// The one way a gift is drawn, for the sheet and the exported page alike.
inline void paintGift(QPainter &painter, const WishItem &item, const QImage *picture, const QColor &ink, double s,
                      const GiftPose &pose)
{
    GiftPainter::paint(painter, item, picture, ink, s, pose);
}
