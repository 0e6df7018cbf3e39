/*
 * Works out where the sheet window stands: a frame computed from a screen's free area, or the
 * saved one when it still touches a screen. The functions keep no state; the saved frame lives in
 * the settings passed in.
 */
#include "App/SheetFrame.h"

#include "Views/Sheet/SheetLayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace SheetFrame {

namespace {

constexpr double rightMargin = 40;
constexpr double topMargin = 10;
constexpr double screenRoom = 40; // kept free of the sheet's height besides its own margins
constexpr double widest = 470;
constexpr double narrowest = 300;

// Rounds up, forgiving the last bits of a product that is meant to be whole (520.0000001).
int roundUp(double length)
{
    // 520.0000001 gives 520, while 520.3 gives 521.
    return int(std::ceil(length - 1e-6));
}

} // namespace

QRectF availableArea()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        screen = QGuiApplication::screens().value(0);
    // Without a screen, a fixed area still lets a frame be computed.
    return screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1440, 900);
}

QRect computed(const QRectF &available)
{
    using namespace SheetLayout;
    const double c = (available.height() - screenRoom - top - bottom) / aspect;
    // c is the width whose height fits the screen: 520 is cut to 470, 280 is raised to 300 even if
    // the sheet then exceeds that room, and NaN gives 470.
    const double w = (std::isnan(c) || c >= widest) ? widest : std::max(c, narrowest);
    const int width = roundUp(w + sides);
    const int height = roundUp(aspect * w + top + bottom);
    // On an area 1440 wide starting at 0, a width of 500 gives x = 900, 40 short of the right
    // edge.
    const double x = available.x() + available.width() - width - rightMargin;
    const double y = available.y() + topMargin;
    return QRect(int(std::lround(x)), int(std::lround(y)), width, height);
}

QRect chosen(const QRect &computedFrame, const std::optional<QRect> &savedFrame, const QList<QRect> &areas)
{
    if (!savedFrame || savedFrame->isEmpty())
        return computedFrame;
    // One shared pixel is enough.
    const bool onScreen = std::any_of(areas.begin(), areas.end(),
                                      [&](const QRect &area) { return area.intersects(*savedFrame); });
    return onScreen ? *savedFrame : computedFrame;
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

std::optional<QRect> saved(const QSettings &settings)
{
    const QVariant value = settings.value(settingsKey);
    // Refuses a missing value or one of another type before toRect() could convert it.
    if (value.typeId() != QMetaType::QRect)
        return std::nullopt;
    const QRect frame = value.toRect();
    return frame.isValid() ? std::optional<QRect>(frame) : std::nullopt;
}

void save(QSettings &settings, const QRect &frame)
{
    settings.setValue(settingsKey, frame);
}

} // namespace SheetFrame
