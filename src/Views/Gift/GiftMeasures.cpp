/*
 * Turns a gift's stored size and the sheet scale into the frame, bounds, poses and transforms that
 * its painting uses. A frame from frameOf goes into paintedBounds, whose rectangle tells
 * paintedLook how large an image to make before it runs the layers. The results depend on the
 * arguments and no state is kept here, which matters because GiftItem::paintResting calls several
 * of these functions from pool threads.
 */
#include "Views/Gift/GiftMeasures.h"

#include "Platform/FontBook.h"
#include "Support/Langue.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace GiftMeasures {

QString hintText()
{
    return Langue::texte(QStringLiteral("double-clique pour écrire son nom"));
}

QFont hintFont(double s)
{
    return FontBook::font(QStringLiteral("BradleyHandITCTT-Bold"), std::max(0.01, 12.5 * s));
}

// Width 200, aspect 2 and s 1.5 give 300 by 150. An aspect of 0 counts as 0.05, and a size that is
// not finite becomes an empty frame, which the painting code skips.
QSizeF frameOf(const WishItem &item, double s)
{
    const QSizeF frame(item.width * s, item.width / std::max(0.05, item.imageAspect) * s);
    return std::isfinite(frame.width()) && std::isfinite(frame.height()) ? frame : QSizeF(0, 0);
}

// Qt applies the last call first: the turn about the top middle, then the drop. At s 1, height 100
// and f 0.5 that is 8 degrees and 75 down.
QTransform fallen(QSizeF frame, double s, double f)
{
    QTransform t;
    t.translate(0, (70 * s + 0.8 * frame.height()) * f);
    t.translate(frame.width() / 2, 0);
    t.rotate(16 * f);
    t.translate(-frame.width() / 2, 0);
    return t;
}

QRectF paintedBounds(QSizeF frameSize, double s, const GiftGeometry &g, const QRectF &hintRect, bool offcut)
{
    const QRectF frame(QPointF(), frameSize);
    // For a 200 by 100 frame at s 1 this is 12 + 6 + 24 = 42. The 0.03 share covers the outline,
    // which grows by 0.02 of the frame on each side.
    const double margin = 12 * s + 0.03 * std::max(frameSize.width(), frameSize.height()) + 24;
    QRectF bounds = frame.united(g.tape.outline().boundingRect()).adjusted(-margin, -margin, margin, margin);
    bounds |= g.captionRect.adjusted(-4, -4, 4, 4);
    bounds |= hintRect.adjusted(-4, -4, 4, 4);
    if (offcut)
        bounds |= fallen(frameSize, s, 1).mapRect(frame).adjusted(-margin, -margin, margin, margin);
    return bounds;
}

QRectF grown(const QRectF &rect, QPointF anchor, double k)
{
    return QRectF(anchor + (rect.topLeft() - anchor) * k, rect.size() * k);
}

QPointF topMiddle(const QRectF &rect)
{
    return {rect.center().x(), rect.top()};
}

// Leaves the painter changed, so callers save and restore it around what they draw.
void growAbout(QPainter &painter, QPointF anchor, double k)
{
    painter.translate(anchor);
    painter.scale(k, k);
    painter.translate(-anchor);
}

// At rest (1, 0, 1) the shadow has opacity 0.24 and radius 2.2, and the tape its full size. With
// taped at 0 the tape is clear and 1.9 times as large.
GiftPose poseAt(double uncovered, double lift, double taped)
{
    GiftPose pose;
    pose.edge = uncovered;
    pose.shadowOpacity = uncovered * (0.24 + 0.08 * lift);
    pose.shadowRadius = 2.2 + 6.8 * lift;
    pose.shadowDrop = 2 + 6 * lift;
    pose.captionOpacity = taped;
    pose.tapeOpacity = taped;
    pose.tapeScale = 1.9 - 0.9 * taped;
    return pose;
}

Painted paintedLook(const QTransform &device, const QRectF &bounds, QPainter::RenderHints hints,
                    const std::function<void(QPainter &)> &layers)
{
    // Rounded outwards to whole pixels, and at least 1 by 1 below so that there is an image to
    // paint on. The offset is taken from the item's origin, so the image can be put down again
    // after a move.
    const QRect rect = device.mapRect(bounds).toAlignedRect();
    Painted painted{QImage(rect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied),
                    QPointF(rect.topLeft()) - device.map(QPointF(0, 0))};
    painted.image.fill(Qt::transparent);
    QPainter cache(&painted.image);
    cache.setRenderHints(hints | QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    cache.setTransform(device * QTransform::fromTranslate(-rect.left(), -rect.top()));
    layers(cache);
    return painted;
}

// dx and dy must match exactly. A sheared or perspective transform is never equal here, even to
// itself.
bool nearlyEqual(const QTransform &a, const QTransform &b)
{
    const double tolerance = 1e-9;
    return std::abs(a.m11() - b.m11()) < tolerance && std::abs(a.m12() - b.m12()) < tolerance
        && std::abs(a.m21() - b.m21()) < tolerance && std::abs(a.m22() - b.m22()) < tolerance && a.dx() == b.dx()
        && a.dy() == b.dy() && a.type() <= QTransform::TxRotate && b.type() <= QTransform::TxRotate;
}

} // namespace GiftMeasures
