#pragma once

#include "Drawing/RansomTitle.h"

#include <functional>

class QPainter;

// The magazine-letter title drawn: each letter on its rough scrap, composited with its shadow,
// turned, shifted and popped in by its pose.
namespace TitlePainter {

// Where a letter's pop-in stands: scale about its centre and opacity. At rest both are 1.
struct LetterPose {
    double scale = 1;
    double opacity = 1;
    bool operator==(const LetterPose &) const = default;
};

// A letter's pose by its id.
using Poses = std::function<LetterPose(int letterId)>;

// Every letter at rest, as the exported page shows them.
LetterPose resting(int letterId);

// The pose of every letter for an appearance that is fully on or off.
LetterPose shown(bool appeared);

// Sizes of letters in their FontBook fonts, as they are drawn.
RansomTitle::Measure fontMeasure();

// The title laid out at scale s in lines at most maxWidth wide, kept by (title, s, maxWidth).
RansomTitle::Layout layout(const QString &title, double s, double maxWidth);

// Draws the letters of layout, frames taken from origin.
void paint(QPainter &painter, const RansomTitle::Layout &layout, double s, QPointF origin,
           const Poses &poses = resting);

// One letter in its frame.
void paintLetter(QPainter &painter, const RansomTitle::PlacedLetter &letter, double s, const LetterPose &pose);

} // namespace TitlePainter
