#pragma once

#include "Drawing/GiftPainter.h"
#include "Model/WishList.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>

// What the gift item's geometry and its painting share: the controls' sizes, the hint's words and
// font, the frame, where the offcut falls, the painted bounds, and how the parts drawn at their own
// size (caption, hint, tape, controls) grow about what holds them to the piece.
namespace GiftMeasures {

inline constexpr double deleteRadius = 9;
inline constexpr double knobRadius = 10;

QString hintText();
QFont hintFont(double s);

// The picture frame of a gift at sheet scale s: width × s by width / max(0.05, aspect) × s.
QSizeF frameOf(const WishItem &item, double s);

// Where the offcut has fallen to at share f of its fall: turned about the middle of its top edge,
// dropped by 70 s + 0.8 h.
QTransform fallen(QSizeF frame, double s, double f);

// Everything painted: shadows, the outline's growth, the scissors, the controls and their shadows.
QRectF paintedBounds(QSizeF frameSize, double s, const GiftGeometry &g, const QRectF &hintRect, bool offcut);

// A part grown by k about anchor, the point that holds it to the piece.
QRectF grown(const QRectF &rect, QPointF anchor, double k);
QPointF topMiddle(const QRectF &rect);
// What the painter draws next grows by k about anchor.
void growAbout(QPainter &painter, QPointF anchor, double k);

// The layers' pose at share uncovered of the piece's edge shown, lift of a lift and taped of the tape's landing.
GiftPose poseAt(double uncovered, double lift, double taped);

// Layers painted into an image of device pixels, under device.
struct Painted {
    QImage image;
    QPointF offset; // its corner from the item's origin, in device pixels
};
Painted paintedLook(const QTransform &device, const QRectF &bounds, QPainter::RenderHints hints,
                    const std::function<void(QPainter &)> &layers);

// The same transform up to rounding of its linear part, turned or scaled at most.
bool nearlyEqual(const QTransform &a, const QTransform &b);

} // namespace GiftMeasures
