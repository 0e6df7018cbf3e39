#pragma once

#include "Model/Point.h"

#include <QPointF>

#include <optional>

// The arithmetic of a gift's gestures: live values while a finger or the pointer moves, and the
// values committed when it lets go. Lengths in sheet points unless told, angles in degrees
// (clockwise, y down) unless told.
namespace GiftRules {

inline constexpr double minX = 12, maxX = 588, minY = 12, maxY = 836;
inline constexpr double minWidth = 56, maxWidth = 540;
// A press becomes a move once the pointer is this far from it, in view points.
inline constexpr double moveThreshold = 2;

// Whether the pointer went far enough from the press to move the gift.
bool startsMove(QPointF press, QPointF now);

// The centre a move ends on: centre + translation / s (translation in view points), clamped to
// the sheet. A translation that cannot be divided by s leaves the centre where it was.
Point moveEnd(Point centre, QPointF translation, double s);

// What a pinch or a knob drag leaves on the gift.
struct Fit {
    double width = 0;
    double rotation = 0;
    bool operator==(const Fit &) const = default;
};

// width × magnification clamped to minWidth…maxWidth, rotation + degrees without wrap; an absent or
// non-finite part changes nothing.
Fit pinchEnd(double width, double rotation, std::optional<double> magnification, std::optional<double> degrees);

// Where a knob drag began, seen from the gift's centre (view points).
struct KnobStart {
    double angle = 0;    // radians
    double distance = 1; // at least 1
};
KnobStart knobStart(QPointF start, QPointF centre);

// The live values of a gesture: a scale about the centre and a rotation added to the gift's.
struct Live {
    double scale = 1;
    double rotation = 0; // degrees
    bool operator==(const Live &) const = default;
};

// The knob's live values at current: the turn since the start wrapped to −180…180 and the distance
// ratio, never under 0.25.
Live knobLive(const KnobStart &start, QPointF current, QPointF centre);
// The knob's committed values: width × scale clamped, rotation added.
Fit knobEnd(double width, double rotation, const Live &live);

// A gift answers clicks and gestures once it has arrived, is cut and taped.
bool settled(bool arrived, bool cutting, bool taped);
// Whether it takes the pointer at all: never while crumpling, and a fresh one only once settled.
bool takesHits(bool arrived, bool cutting, bool taped, bool fresh, bool crumpling);
// The scale shown: 1.18 before the arrival, lifted 1.06 while dragged or 1.015 under a settled
// hover, times the live scale.
double totalScale(bool arrived, bool dragging, bool hovering, bool settled, double liveScale);

// A pinch's parts count only once they have gone past these from the start: a magnification
// delta of 0.01 and a turn of 1 degree.
inline constexpr double minimumScaleDelta = 0.01;
inline constexpr double minimumDegrees = 1;

// Accumulates a pinch: deltas of magnification (M = 1 + Σ) and of rotation. Each part stays absent
// until its total has gone past its own minimum, and counts from then on, so jitter changes nothing
// and a turn with a slight scale jitter does not resize.
class PinchAccumulator {
public:
    void begin();
    void zoom(double delta);
    void rotate(double degrees);
    std::optional<double> magnification() const { return m_zoomed ? std::optional(1 + m_zoom) : std::nullopt; }
    std::optional<double> rotation() const { return m_rotated ? std::optional(m_rotation) : std::nullopt; }
    // The live values shown while it goes on (1 and 0 for what has not counted yet).
    Live live() const;
    // The totals so far, counted or not (the touchscreen gives totals, the accumulator deltas).
    double totalScale() const { return 1 + m_zoom; }
    double totalDegrees() const { return m_rotation; }

private:
    double m_zoom = 0;
    double m_rotation = 0;
    bool m_zoomed = false;
    bool m_rotated = false;
};

} // namespace GiftRules
