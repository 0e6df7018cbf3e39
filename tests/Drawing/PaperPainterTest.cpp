// The sheet of paper: its looks, the generators of its patterns, and the paints it issues.
#include "Drawing/FoldFlapShape.h"
#include "Drawing/PaperLook.h"
#include "Drawing/PaperPainter.h"
#include "RecordingDevice.h"
#include "Support/SeededRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// At this width the unit u, a 600th of the sheet's width, is exactly 1, so the expected numbers
// can be read as points.
constexpr QSizeF page{600, 848};

// Channels are given from 0 to 255 and alpha as a fraction, kept as floats so that an alpha such
// as 0.55 is not first rounded to 8 bits.
QColor rgba(int r, int g, int b, double a)
{
    return QColor::fromRgbF(r / 255.f, g / 255.f, b / 255.f, float(a));
}

// The tolerance covers QColor's internal rounding yet is smaller than one 8-bit step, about
// 0.0039, so neighbouring 8-bit colours are still told apart.
void expectColour(const QColor &actual, const QColor &expected, const char *what)
{
    EXPECT_NEAR(actual.redF(), expected.redF(), 1e-3) << what;
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 1e-3) << what;
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 1e-3) << what;
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 1e-3) << what;
}

TEST(PaperLook, ColoursNamesAndGrainOfEachStyle)
{
    struct Case {
        PaperStyle style;
        const char *label;
        QColor base, back, ink;
        double grain;
    };
    const Case cases[] = {
        {PaperStyle::seyes, "Cahier d'écolier", QColor(253, 251, 244), QColor(239, 235, 224), QColor(31, 58, 147), 0.05},
        {PaperStyle::kraft, "Papier kraft", QColor(201, 163, 116), QColor(180, 141, 94), QColor(58, 35, 19), 0.16},
        {PaperStyle::journal, "Papier journal", QColor(238, 231, 214), QColor(221, 213, 194), QColor(26, 26, 26), 0.10},
        {PaperStyle::sapin, "Papier cadeau", QColor(31, 77, 58), QColor(244, 238, 221), QColor(255, 244, 220), 0.08},
    };
    for (const Case &c : cases) {
        // The accented labels are UTF-8 bytes in the table and must be decoded as such before
        // comparing.
        EXPECT_EQ(PaperLook::label(c.style), QString::fromUtf8(c.label));
        EXPECT_EQ(PaperLook::baseColor(c.style).toQColor().rgba(), c.base.rgba()) << c.label;
        EXPECT_EQ(PaperLook::backColor(c.style).toQColor().rgba(), c.back.rgba()) << c.label;
        EXPECT_EQ(PaperLook::ink(c.style).toQColor().rgba(), c.ink.rgba()) << c.label;
        EXPECT_EQ(PaperLook::grainOpacity(c.style), c.grain) << c.label;
    }
}

// Heights follow the sheet's height, but the distance from the left edge and the radius follow its
// width. On a 600 × 1000 sheet the first hole is centred at (26, 170) and its radius is still 8.5.
TEST(PaperPainter, HoleCentresAreFractionsOfTheHeight)
{
    for (QSizeF size : {page, QSizeF(300, 424), QSizeF(600, 1000)}) {
        const auto centres = PaperPainter::holeCenters(size);
        const double u = size.width() / 600;
        const double fractions[] = {0.17, 0.39, 0.61, 0.83};
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(centres[std::size_t(i)].x(), 26 * u);
            EXPECT_DOUBLE_EQ(centres[std::size_t(i)].y(), fractions[i] * size.height());
        }
        EXPECT_DOUBLE_EQ(PaperPainter::holeRadius(size), 8.5 * u);
    }
}

TEST(PaperPainter, SeyesRulingCounts)
{
    struct Case {
        QSizeF size;
        int horizontal, strong, vertical;
    };
    const Case cases[] = {
        {page, 141, 36, 22},
        {QSizeF(300, 424), 141, 36, 22},  // the same sheet at half scale
        {QSizeF(600, 44), 0, 0, 22},      // no line at h ≤ 44u
        {QSizeF(600, 44.5), 1, 1, 22},    // the first line is a strong one
        {QSizeF(50, 66), 131, 33, 22},    // a tile
    };
    for (const Case &c : cases) {
        const double u = c.size.width() / 600;
        const PaperPainter::SeyesRulings r = PaperPainter::seyesRulings(c.size, u);
        const std::string name = std::to_string(c.size.width()) + "×" + std::to_string(c.size.height());
        EXPECT_EQ(r.horizontalCount, c.horizontal) << name;
        EXPECT_EQ(int(r.strong.size()), c.strong) << name;
        EXPECT_EQ(int(r.fine.size()), c.horizontal - c.strong) << name;
        EXPECT_EQ(int(r.vertical.size()), c.vertical) << name;
        if (c.strong > 0) {
            EXPECT_DOUBLE_EQ(r.strong[0], 44 * u) << name;
        }
        // The second strong line lies four steps below the first; the guards skip positions that a
        // short sheet does not have.
        if (c.strong > 1) {
            EXPECT_NEAR(r.strong[1], 44 * u + 4 * 5.714 * u, 1e-9) << name;
        }
        if (c.horizontal > 1) {
            EXPECT_NEAR(r.fine[0], 44 * u + 5.714 * u, 1e-9) << name;
        }
        // The first vertical stands one full step right of the margin at 84u, because the margin
        // line itself is not among the verticals.
        if (c.vertical > 0) {
            EXPECT_DOUBLE_EQ(r.vertical[0], 84 * u + 22.857 * u) << name;
        }
    }
}

// Each fibre takes four numbers in turn: x, y, length, angle. Adding, dropping or swapping a draw
// shifts every later fibre, so this order is part of the paper's look.
TEST(PaperPainter, KraftFibresComeFromSeedElevenInDrawOrder)
{
    SeededRandom random(11);
    const std::vector<PaperPainter::Fibre> fibres = PaperPainter::kraftFibres(page, 1);
    const std::vector<PaperPainter::Fibre> doubled = PaperPainter::kraftFibres(page * 2, 2);
    ASSERT_EQ(fibres.size(), 900u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Each draw has its own statement because C++ does not fix the order in which function
        // arguments are evaluated.
        const double x = 600 * random.unit();
        const double y = 848 * random.unit();
        const double length = 3 + 11 * random.unit();
        // Angles are radians within 0.7 either side of horizontal, about 40°, and lengths run from
        // 3 to 14 units.
        const double angle = -0.7 + 1.4 * random.unit();
        EXPECT_NEAR(fibres[i].from.x(), x, 1e-9);
        EXPECT_NEAR(fibres[i].from.y(), y, 1e-9);
        EXPECT_NEAR(fibres[i].to.x(), x + length * std::cos(angle), 1e-9);
        EXPECT_NEAR(fibres[i].to.y(), y + length * std::sin(angle), 1e-9);
        // Positions follow the size and lengths follow u.
        EXPECT_NEAR(doubled[i].from.x(), 2 * x, 1e-9);
        EXPECT_NEAR(doubled[i].to.y(), 2 * (y + length * std::sin(angle)), 1e-9);
    }
}

TEST(PaperPainter, JournalColumnsFollowTheirRules)
{
    const double u = 1;
    const PaperPainter::JournalLayout layout = PaperPainter::journalLayout(page, u);
    // The width loses 34 at each side and two gaps of 16, which leaves three columns of about
    // 166.67. Text and pictures have to end 18 above the sheet's lower edge.
    const double cw = (600 - 68 - 32) / 3.0;
    const double bottom = 848 - 18;
    ASSERT_EQ(layout.rules.size(), 4u);
    EXPECT_EQ(layout.rules[0], QRectF(34, 16, 532, 1.8));
    EXPECT_EQ(layout.rules[1], QRectF(34, 21, 532, 0.6));
    // Each 0.6 wide vertical rule is centred in its gap: 8 past the column's end, less half its
    // own width.
    EXPECT_NEAR(layout.rules[2].x(), 34 + cw + 8 - 0.3, 1e-9);
    EXPECT_NEAR(layout.rules[3].x(), 34 + 2 * cw + 16 + 8 - 0.3, 1e-9);
    EXPECT_EQ(layout.rules[3].height(), 848 - 52);

    // Column 0 replayed from seed 23: the first paragraph's length, its picture tests, its lines.
    SeededRandom random(23);
    // This is the index of the last line, from 5 to 11, so the paragraph has 6 to 12 lines.
    const int last = int(5 + 7 * random.unit());
    double y = 34;
    std::size_t picture = 0;
    // A failed test uses up a number as well, and a picture takes one more for its height. The
    // replay must draw exactly as the layout does or the line widths below no longer match.
    while (random.unit() < 0.12) {
        const double ph = 70 + 60 * random.unit();
        ASSERT_LT(picture, layout.pictures.size());
        // The picture is cut at the column's end, yet the position moves on by its full height
        // plus 8.
        EXPECT_EQ(layout.pictures[picture], QRectF(34, y, cw, std::min(bottom - y, ph)));
        y += ph + 8;
        ++picture;
    }
    for (int n = 0; n <= last; ++n) {
        const double t = random.unit();
        // Ordinary lines fill 93 to 100 % of the column; the closing line only 20 to 70 %, like
        // the end of a real paragraph.
        const double width = n < last ? (0.93 + 0.07 * t) * cw : (0.2 + 0.5 * t) * cw;
        const QRectF &line = layout.text[std::size_t(n)];
        EXPECT_NEAR(line.x(), 34, 1e-9);
        EXPECT_NEAR(line.y(), y + 6.2 * n, 1e-9) << "line " << n;
        EXPECT_NEAR(line.width(), width, 1e-9) << "line " << n;
        EXPECT_NEAR(line.height(), 2.3, 1e-9);
    }
    // The next paragraph starts 4u further down.
    EXPECT_NEAR(layout.text[std::size_t(last + 1)].y() - layout.text[std::size_t(last)].y(), 10.2, 1e-9);

    for (const QRectF &r : layout.text) {
        // Only a line's top is held above the end of the column; its 2.3 of height may reach past
        // it. Pictures are held by their lower edge instead.
        EXPECT_LT(r.y(), bottom);
        EXPECT_GE(r.width(), 0.2 * cw - 1e-9);
        EXPECT_LE(r.width(), cw + 1e-9);
    }
    for (const QRectF &r : layout.pictures)
        EXPECT_LE(r.bottom(), bottom + 1e-9);
}

TEST(PaperPainter, ShortJournalShowsOnlyItsRules)
{
    // With a height of 52 the columns would end at 52 - 18 = 34, just where they start, so there
    // is no room for a line. The vertical rules are still listed, with a height of 52 - 52 = 0.
    const PaperPainter::JournalLayout layout = PaperPainter::journalLayout(QSizeF(600, 52), 1);
    EXPECT_TRUE(layout.text.empty());
    EXPECT_TRUE(layout.pictures.empty());
    EXPECT_EQ(layout.rules.size(), 4u);
}

TEST(PaperPainter, GiftWrapRowsAndStars)
{
    const std::vector<QPointF> centres = PaperPainter::giftWrapCentres(page, 1);
    // Centres are listed row by row, 26 rows of 14, so index 14 is the first star of the second
    // row.
    EXPECT_EQ(centres.size(), 26u * 14u);
    EXPECT_EQ(centres.front(), QPointF(11.5, 18.4));
    EXPECT_NEAR(centres[14].x(), 34.5, 1e-9); // odd rows start half a cell further
    EXPECT_NEAR(centres[14].y(), 18.4 + 34.5, 1e-9);

    const QPainterPath star = PaperPainter::star(QPointF(10, 20), 10);
    // Ten points are needed at least; the path may hold one more that closes the outline.
    ASSERT_GE(star.elementCount(), 10);
    struct Vertex {
        int k;
        double x, y;
    };
    const double deg = 3.14159265358979323846 / 180;
    // Points alternate between the radius of 10 and an inner one of 4.5, turning 36° each time
    // from straight up. As y grows downwards, point 0 is at (10, 10) and point 5, an inner one,
    // lies straight below the centre.
    const Vertex vertices[] = {
        {0, 10, 10},
        {1, 10 + 4.5 * std::cos(-54 * deg), 20 + 4.5 * std::sin(-54 * deg)},
        {2, 10 + 10 * std::cos(-18 * deg), 20 + 10 * std::sin(-18 * deg)},
        {5, 10 + 4.5 * std::cos(90 * deg), 20 + 4.5 * std::sin(90 * deg)},
    };
    for (const Vertex &v : vertices) {
        EXPECT_NEAR(star.elementAt(v.k).x, v.x, 1e-9) << "vertex " << v.k;
        EXPECT_NEAR(star.elementAt(v.k).y, v.y, 1e-9) << "vertex " << v.k;
    }
}

TEST(PaperPainter, SheetPathCutsTheCornerAndPunchesHolesForSeyesOnly)
{
    const QPainterPath folded = PaperPainter::sheetPath(PaperStyle::kraft, page, 30);
    EXPECT_EQ(folded.fillRule(), Qt::OddEvenFill);
    // The fold takes 30 along both edges at the lower right corner. This point is 5 and 3 from
    // them, together 8, and falls in the cut; the next is 40 and 3 away and stays on the sheet.
    EXPECT_FALSE(folded.contains(QPointF(595, 845)));
    EXPECT_TRUE(folded.contains(QPointF(560, 845)));
    EXPECT_TRUE(PaperPainter::sheetPath(PaperStyle::kraft, page, 0).contains(QPointF(599, 847)));
    const QPointF hole = PaperPainter::holeCenters(page)[1];
    // A hole's outline lies within the sheet's, so the odd-even rule counts two crossings there
    // and leaves the place empty.
    EXPECT_FALSE(PaperPainter::sheetPath(PaperStyle::seyes, page, 0).contains(hole));
    EXPECT_TRUE(PaperPainter::sheetPath(PaperStyle::journal, page, 0).contains(hole));

    const QPainterPath flap = FoldFlapShape::path(QRectF(10, 20, 30, 40));
    // The flap fills the half towards the upper left, the mirror image of the corner that the
    // sheet loses, while its bounds are the whole rectangle.
    EXPECT_TRUE(flap.contains(QPointF(12, 22)));
    EXPECT_FALSE(flap.contains(QPointF(38, 58)));
    EXPECT_EQ(flap.boundingRect(), QRectF(10, 20, 30, 40));
}

// All marks of one colour go out in a single paint. With translucent colours, painting them singly
// would darken each place where two of them cross.
TEST(PaperPainter, EachPatternIsOnePaintPerColour)
{
    struct Case {
        const char *name;
        // The drawing functions share one signature, so a plain function pointer can name each of
        // them.
        void (*draw)(QPainter &, QSizeF, double);
        PaintOp::Kind kind;
        std::vector<std::pair<QColor, double>> paints; // colour and stroke width
    };
    const Case cases[] = {
        {"kraft", PaperPainter::drawKraft, PaintOp::Stroke,
         {{rgba(107, 74, 43, 0.14), 0.6}, {rgba(243, 221, 187, 0.25), 0.6}}},
        {"seyes", PaperPainter::drawSeyes, PaintOp::Fill,
         {{rgba(184, 178, 227, 0.55), 0}, {rgba(184, 178, 227, 0.6), 0}, {rgba(135, 124, 203, 0.6), 0},
          {rgba(224, 71, 76, 0.85), 0}}},
        {"journal", PaperPainter::drawJournal, PaintOp::Fill,
         {{rgba(43, 43, 43, 0.13), 0}, {rgba(43, 43, 43, 0.06), 0}, {rgba(43, 43, 43, 0.22), 0}}},
        {"gift wrap", PaperPainter::drawGiftWrap, PaintOp::Fill,
         {{rgba(232, 193, 90, 0.55), 0}, {QColor::fromRgbF(1, 1, 1, 0.3f), 0}}},
    };
    for (const Case &c : cases) {
        RecordingDevice device;
        {
            QPainter p(&device);
            c.draw(p, page, 1);
        }
        // The count is asserted first because the loop indexes the recorded operations, whose
        // order must match the table too.
        ASSERT_EQ(device.ops().size(), c.paints.size()) << c.name;
        for (std::size_t i = 0; i < c.paints.size(); ++i) {
            EXPECT_EQ(device.ops()[i].kind, c.kind) << c.name;
            expectColour(device.ops()[i].color, c.paints[i].first, c.name);
            EXPECT_NEAR(device.ops()[i].width, c.paints[i].second, 1e-9) << c.name << " paint " << i;
        }
    }
}

TEST(PaperPainter, SeyesRulingsCoverTheirStrokes)
{
    // Each ruling fills the band its butt-capped stroke would cover: width 0.8 b, 1.3 b, the margin 1.4 u.
    for (double u : {1.0, 0.5, 2.0}) {
        RecordingDevice device(QSize(1200, 1700));
        {
            QPainter p(&device);
            PaperPainter::drawSeyes(p, page * u, u);
        }
        // Line widths shrink with the sheet only down to a floor: b is 0.6 at u = 1 and 1.2 at u =
        // 2, but 0.45 instead of 0.3 at u = 0.5.
        const double b = std::max(0.45, 0.6 * u);
        const double h = 848 * u;
        ASSERT_EQ(device.ops().size(), 4u);
        // The operations come as fine lines, verticals, strong lines and margin. A band starts
        // half its width before its line: at u = 1 the first fine one is at 49.714 - 0.24 =
        // 49.474.
        EXPECT_NEAR(device.ops()[0].bounds.top(), 44 * u + 5.714 * u - 0.4 * b, 1e-9);
        EXPECT_NEAR(device.ops()[1].bounds.left(), (84 + 22.857) * u - 0.4 * b, 1e-9);
        EXPECT_NEAR(device.ops()[1].bounds.top(), 44 * u, 1e-9);
        EXPECT_NEAR(device.ops()[1].bounds.bottom(), h, 1e-9);
        EXPECT_NEAR(device.ops()[2].bounds.top(), 44 * u - 0.65 * b, 1e-9);
        EXPECT_NEAR(device.ops()[2].bounds.width(), 600 * u, 1e-9);
        // The margin has a floor of its own: at u = 0.5 its width is 0.9 rather than 0.7, so it
        // starts at 42 - 0.45 = 41.55.
        EXPECT_EQ(device.ops()[3].bounds, QRectF(84 * u - std::max(0.9, 1.4 * u) / 2, 0, std::max(0.9, 1.4 * u), h));
    }
}

TEST(PaperPainter, HairlinesKeepTheirWidthAtAnySize)
{
    for (double scale : {0.5, 1.0, 2.0}) {
        RecordingDevice device(QSize(1200, 1700));
        {
            QPainter p(&device);
            PaperPainter::paint(p, PaperStyle::kraft, page * scale, 0);
        }
        const std::vector<PaintOp> strokes = device.ofKind(PaintOp::Stroke);
        ASSERT_EQ(strokes.size(), 2u); // dark fibres, light fibres
        EXPECT_EQ(strokes[0].width, 0.6);
        EXPECT_EQ(strokes[1].width, 0.6);
        const std::vector<PaintOp> fills = device.ofKind(PaintOp::Fill);
        ASSERT_EQ(fills.size(), 6u); // base, grain, sheen, then the outline's sides
        expectColour(fills[0].color, PaperLook::baseColor(PaperStyle::kraft).toQColor(), "base");
        // The outline is 0.7 wide at every size, centred on the sheet's edge.
        const double w = 600 * scale;
        const double h = 848 * scale;
        // The first outline fill reaches round the whole sheet, while the two sides begin 0.35
        // below the top and stop 0.35 short of the bottom. That way the translucent black is not
        // laid twice at the corners.
        EXPECT_EQ(fills[3].bounds, QRectF(-0.35, -0.35, w + 0.7, h + 0.7));
        EXPECT_EQ(fills[4].bounds, QRectF(-0.35, 0.35, 0.7, h - 0.7));
        EXPECT_EQ(fills[5].bounds, QRectF(w - 0.35, 0.35, 0.7, h - 0.7));
        for (std::size_t i = 3; i < 6; ++i)
            expectColour(fills[i].color, QColor::fromRgbF(0, 0, 0, 0.1f), "outline");
        EXPECT_NEAR(fills[1].opacity, 0.16, 1e-9);
        EXPECT_EQ(fills[1].style, Qt::TexturePattern);
        EXPECT_EQ(fills[2].mode, QPainter::CompositionMode_SourceOver);
        EXPECT_EQ(fills[2].style, Qt::RadialGradientPattern);
    }
}

TEST(PaperPainter, UndrawableSizesDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN fails every ordered comparison, so a test for sizes at or below zero would let it
    // through; it has to be refused explicitly, as does infinity.
    const QSizeF sizes[] = {QSizeF(0, 848), QSizeF(600, 0), QSizeF(-600, 848), QSizeF(nan, 848), QSizeF(600, nan),
                            QSizeF(inf, 848)};
    for (PaperStyle style : allPaperStyles()) {
        for (QSizeF size : sizes) {
            RecordingDevice device;
            {
                QPainter p(&device);
                PaperPainter::paint(p, style, size, 30);
            }
            EXPECT_TRUE(device.ops().empty()) << toString(style).toStdString() << " " << size.width() << "×" << size.height();
        }
    }
}

TEST(PaperPainter, PatternLoopsEndAtAnyAspect)
{
    // A sliver of paper would need millions of lines; the loops stop at their cap instead.
    const QSizeF sliver(1e-6, 848);
    const double u = sliver.width() / 600;
    EXPECT_EQ(PaperPainter::seyesRulings(sliver, u).horizontalCount, PaperPainter::maxMarks);
    EXPECT_LE(PaperPainter::giftWrapCentres(sliver, u).size(), std::size_t(PaperPainter::maxMarks));
    // The cap applies to each of the three columns, hence three times as many lines of text are
    // allowed in total.
    const PaperPainter::JournalLayout layout = PaperPainter::journalLayout(sliver, u);
    EXPECT_LE(layout.text.size(), std::size_t(3 * PaperPainter::maxMarks));
}

} // namespace
