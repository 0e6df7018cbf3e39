#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

class QPainter;

// Falling snow as a closed form of the flake's number, the canvas size and the time: nothing is
// kept between frames. Lengths scale with u = width / 600, radii never below those of u = 0.6; the
// margins (30, 15, 80) and the halo's offsets stay in points.
namespace SnowPainter {

inline constexpr int flakeCount = 34;

struct Flake {
    double speed = 0;     // points per second
    double radius = 0;
    double x0 = 0;
    double phase = 0;
    double sway = 0;      // points
    double swaySpeed = 0; // radians per second

    bool operator==(const Flake &) const = default;
};

// Flake i's six draws from seed i · 7919 + 1.
Flake flake(int i, QSizeF size);

// Its centre at time t, in seconds since the reference date.
QPointF position(const Flake &flake, QSizeF size, double t);

// Its opacity factor at height y: 1 down to 80 points above the bottom, 0 from the bottom on.
double fade(double y, double height);

// The 34 flakes at time t over (0, 0, size), halo first then flake, later flakes on top. Nothing for
// a size that is not drawable or a time that is not finite.
void paint(QPainter &painter, QSizeF size, double t);

// One flake of that paint at `at` with its fade factor: halo, then flake. Hosts that move each flake
// on its own draw them in flake order.
void paintFlake(QPainter &painter, const Flake &flake, QPointF at, double visible);
// What that flake covers, its soft edge included.
QRectF flakeBounds(const Flake &flake, QPointF at);

// One filled circle of a flake: its centre from the flake's centre, its radius, and its colour with
// the opacity it has on a fully visible flake.
struct Disc {
    QPointF offset;
    double radius = 0;
    QColor colour;
};
// The flake's two discs in drawing order: the halo, then the flake.
std::array<Disc, 2> discs(const Flake &flake);

} // namespace SnowPainter

// When the snow moves and how often: still under reduced motion whatever the sheet's visibility,
// or when the sheet may not move; 30 frames a second, 15 in a window in the background.
namespace SnowSchedule {

bool paused(bool reduceMotion, bool allowsMotion);
double interval(bool windowActive);

} // namespace SnowSchedule
