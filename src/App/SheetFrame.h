#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

class QSettings;

// Where the sheet window opens: at the top right of the screen's available area, 40 points from its
// right edge and 10 below its top, sized for a sheet as wide as the height allows (300 to 470).
namespace SheetFrame {

// The settings key the window's last frame is kept under.
inline const QString settingsKey = QStringLiteral("fenetre/feuille");

// The available area of the primary screen, else of the first screen, else 1440 × 900 at the origin.
QRectF availableArea();

// The window frame for an available area, in whole pixels: sizes are rounded up so the sheet keeps
// its full width. An area whose height is not a number gives the widest sheet.
QRect computed(const QRectF &available);

// The saved frame when it meets one of the screens' available areas, else the computed one (a
// frameless window restored off every screen could never be brought back).
QRect chosen(const QRect &computed, const std::optional<QRect> &saved, const QList<QRect> &areas);

// The available areas of every screen.
QList<QRect> availableAreas();

std::optional<QRect> saved(const QSettings &settings);
void save(QSettings &settings, const QRect &frame);

} // namespace SheetFrame
