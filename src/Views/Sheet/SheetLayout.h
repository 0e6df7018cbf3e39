#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the sheet lies in the window content: 22 points above it, at least 50 below it for the tool
// bar and at least 28 on each side, centred, never narrower than 120 points (even if it overflows).
namespace SheetLayout {

inline constexpr double aspect = 1.4133333333333333; // page height / width
inline constexpr double top = 22;
inline constexpr double bottom = 50;
inline constexpr double sides = 56; // both sides together
inline constexpr double minimumWidth = 120;

struct Placement {
    QRectF rect;      // the sheet in window-content coordinates
    double scale = 1; // sheet points per page point

    // A window-content point in page points (0..600 × 0..848 on the sheet).
    QPointF toPage(QPointF contentPoint) const;
    // A page point in window-content coordinates.
    QPointF fromPage(QPointF pagePoint) const;
};

// The sheet width for a content of width × height.
double sheetWidth(double width, double height);

Placement rect(QSizeF content);

} // namespace SheetLayout
