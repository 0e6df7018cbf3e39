#pragma once

#include "Model/WishList.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <vector>

class QPainter;

// The sheet of paper in its four styles: fill and outline (with the cut bottom-right corner and
// the punched holes of the school sheet), the style's pattern, a multiplied grain and a sheen.
// Lengths follow u = width / 600; the outline (0.7) and the kraft fibres (0.6) keep fixed widths.
// Sizes that are zero, negative or not finite draw nothing.
namespace PaperPainter {

// Paints the sheet into (0, 0, size); fold is the leg of the corner cut off (none when ≤ 0).
void paint(QPainter &painter, PaperStyle style, QSizeF size, double fold);

// The outline with the corner cut (no holes), as a closed polygon from (0, 0).
QPainterPath outlinePath(QSizeF size, double fold);
// The outline, with the four holes for the school sheet; meant for the even-odd rule.
QPainterPath sheetPath(PaperStyle style, QSizeF size, double fold);
// Centres of the punched holes, top to bottom, and their radius.
std::array<QPointF, 4> holeCenters(QSizeF size);
double holeRadius(QSizeF size);
// A five-pointed star, vertex 0 straight above the centre, then clockwise; inner radius 0.45 R.
QPainterPath star(QPointF center, double radius);

// The patterns, each collected into a few paths and drawn once per colour.
void drawSeyes(QPainter &painter, QSizeF size, double u);
void drawKraft(QPainter &painter, QSizeF size, double u);
void drawJournal(QPainter &painter, QSizeF size, double u);
void drawGiftWrap(QPainter &painter, QSizeF size, double u);
// The outline (no holes) stroked 0.7 wide, black at 0.1, with miter joins.
void strokeOutline(QPainter &painter, QSizeF size, double fold);
// The grain multiplied in at the style's opacity, and the soft sheen over everything.
void drawGrain(QPainter &painter, PaperStyle style, QSizeF size, double u);
void drawSheen(QPainter &painter, QSizeF size);

// What the patterns are made of. The rulings are drawn as the rectangles their butt-capped strokes
// cover: the same pixels, without the stroker's cost on long lines.
struct SeyesRulings {
    std::vector<double> fine;     // y of each fine horizontal line
    std::vector<double> strong;   // y of every fourth line, from the first
    std::vector<double> vertical; // x of each vertical line, from 44 u down
    int horizontalCount = 0;
};
SeyesRulings seyesRulings(QSizeF size, double u);

struct Fibre {
    QPointF from;
    QPointF to;
};
// In drawing order; every third one, from the first, is a light fibre.
std::vector<Fibre> kraftFibres(QSizeF size, double u);

struct JournalLayout {
    std::vector<QRectF> rules;
    std::vector<QRectF> text;
    std::vector<QRectF> pictures;
};
JournalLayout journalLayout(QSizeF size, double u);

// The star centres row after row; each has its dot at (0.5 c, 0.3 c) from it, c = 46 u. Stars and
// dots never overlap, so they are stamped shape by shape.
std::vector<QPointF> giftWrapCentres(QSizeF size, double u);

// A pattern loop ends after this many marks whatever the size, so an odd aspect cannot hang it.
inline constexpr int maxMarks = 100000;

} // namespace PaperPainter
