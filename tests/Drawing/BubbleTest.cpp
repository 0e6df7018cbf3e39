// The status bubble's layout and look, and the drop highlight's marching border and label.
#include "Drawing/DropHighlight.h"
#include "Drawing/StatusBubble.h"
#include "Renders.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A transparent image of size points at one pixel a point, claiming 144 dots per inch as a print or
// a PDF of another resolution would: fonts are sized for it, so must be measured on it.
QImage image144(QSizeF size)
{
    // toSize() rounds to whole pixels, and the memory of a new QImage is uninitialised, so the
    // fill below is what makes untouched pixels transparent. The tests that read the image back
    // rely on that when they check alpha.
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // QImage keeps its resolution in dots per metre: 144 / 0.0254 is 5669.29, stored as 5669.
    image.setDotsPerMeterX(qRound(144 / 0.0254));
    image.setDotsPerMeterY(qRound(144 / 0.0254));
    image.fill(Qt::transparent);
    return image;
}

// The columns from the first to the last holding a pixel that matches, over the given rows.
std::pair<int, int> columnsWhere(const QImage &image, int top, int bottom, const std::function<bool(QColor)> &match)
{
    // The range starts inverted, so when nothing matches the result is {width, -1}, with first
    // greater than last. The end row is exclusive, and both rows are clamped to the image, so a
    // caller may pass bounds that reach past it.
    int first = image.width();
    int last = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixelColor(x, y))) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(StatusBubble, WidthFromTheTextUpTo320)
{
    struct Case {
        double textWidth;
        bool spinner;
        double width;
        double textLeft;
        double wrapWidth;
    };
    // The widths follow from 14 points of padding on each side, plus 16 of spinner and 8 of gap
    // when there is one: 100 + 28 = 128, and 100 + 24 + 28 = 152. The text may thus take 320 - 28
    // = 292 points, or 268 beside a spinner. A width that is not a number counts as too wide and
    // gets the full 292.
    const Case cases[] = {
        {100, false, 128, 14, 100}, // a toast has no gap on the left
        {292, false, 320, 14, 292},
        {293, false, 320, 14, 292}, // wraps, exactly 320 wide
        {900, false, 320, 14, 292},
        {100, true, 152, 38, 100},
        {268, true, 320, 38, 268},
        {400, true, 320, 38, 268},
        {std::numeric_limits<double>::quiet_NaN(), false, 320, 14, 292},
    };
    for (const Case &c : cases) {
        // Stays at -1 if the layout never asks for a height, which then fails the wrap width
        // check.
        double askedAt = -1;
        const StatusBubble::Layout l = StatusBubble::layout(c.textWidth, c.spinner, [&](double width) {
            askedAt = width;
            return width < c.textWidth ? 44.0 : 22.0; // two lines once wrapped
        });
        EXPECT_DOUBLE_EQ(l.size.width(), c.width) << c.textWidth;
        EXPECT_DOUBLE_EQ(l.text.left(), c.textLeft) << c.textWidth;
        EXPECT_DOUBLE_EQ(askedAt, c.wrapWidth) << c.textWidth;
        // 16 is the 8 points of padding above and below the text.
        EXPECT_DOUBLE_EQ(l.size.height(), l.text.height() + 16) << c.textWidth;
        EXPECT_EQ(l.spinner.isEmpty(), !c.spinner) << c.textWidth;
    }
}

TEST(StatusBubble, SpinnerBesideAOneLineText)
{
    // The card is 20 + 16 = 36 high, so the 16-point spinner centres at (36 - 16) / 2 = 10, and
    // the text starts at 14 + 16 + 8 = 38.
    const StatusBubble::Layout l = StatusBubble::layout(50, true, [](double) { return 20.0; });
    EXPECT_EQ(l.spinner, QRectF(14, 10, 16, 16));
    EXPECT_EQ(l.text, QRectF(38, 8, 50, 20));
}

TEST(StatusBubble, LongTextsWrapAndGrow)
{
    const QString shortText = QStringLiteral("Coupé !");
    const QString longText = QStringLiteral("Je cherche l'image et je sors les ciseaux… et encore, et encore, "
                                            "jusqu'au bout de la ligne, « fichier.png »");
    const StatusBubble::Layout one = StatusBubble::layout(shortText, false);
    const StatusBubble::Layout many = StatusBubble::layout(longText, true);
    EXPECT_LT(one.size.width(), 320);
    EXPECT_DOUBLE_EQ(many.size.width(), 320);
    // With a line of height h, one is h + 16 high, so the bound is 1.8 h + 12.8: two lines (2 h +
    // 16) pass it and a single line of ordinary height does not.
    EXPECT_GT(many.size.height(), 1.8 * one.size.height() - 16);
}

TEST(StatusBubble, CardTextAndSpinnerColours)
{
    const QString text = QStringLiteral("<b>pas du HTML</b>");
    const StatusBubble::Layout l = StatusBubble::layout(text, true);
    // The picture is 20 points larger and the card is moved by 10, which leaves a margin all round
    // where the shadow can be sampled.
    const QImage image = Renders::render(l.size + QSizeF(20, 20), 2, [&](QPainter &p) {
        p.translate(10, 10);
        StatusBubble::paint(p, text, true, 0);
    });
    // Six points from the right edge lies within the 14 of padding, so no letter can cover the
    // card's colour there.
    EXPECT_EQ(Renders::at(image, 10 + l.size.width() - 6, 10 + l.size.height() / 2), QColor(255, 253, 245));
    // The shadow falls below the card, not above it.
    EXPECT_GT(Renders::at(image, 10 + l.size.width() / 2, 10 + l.size.height() + 2).alpha(),
              Renders::at(image, 10 + l.size.width() / 2, 8).alpha());
    // The top spoke leads at t = 0 and is drawn at full strength in the text's colour.
    EXPECT_EQ(Renders::at(image, 10 + l.spinner.center().x(), 10 + l.spinner.top() + 2.5), QColor(43, 43, 43));
    // Twelve spokes, one turn a second: 0.5 s gives 6, and 12.999 s keeps only its fraction, 0.999
    // × 12 = 11.988, hence 11.
    EXPECT_EQ(Spinner::leadSpoke(0), 0);
    EXPECT_EQ(Spinner::leadSpoke(0.5), 6);
    EXPECT_EQ(Spinner::leadSpoke(12.999), 11);
    EXPECT_EQ(Spinner::leadSpoke(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(StatusBubble, AQuoteOpenerNeverEndsALine)
{
    // The space after « holds as in the sheet's texts: « and the word it opens wrap together.
    const QString text = QStringLiteral("Nouvelle liste ! L'ancienne t'attend dans « Mes listes ».");
    const QFontMetricsF metrics(StatusBubble::font());
    const double limit = StatusBubble::textLimit(false);
    // Pad the text so that « falls at the end of the first line when the space after it may break.
    QString padded = text;
    // The position of « is looked up on each pass because every added x shifts it.
    while (metrics.horizontalAdvance(padded.left(padded.indexOf(QChar(0xAB)) + 1)) < limit)
        padded.prepend(QLatin1Char('x'));
    // The loop stops once the head has reached the limit, so taking one x back leaves the longest
    // head still under it.
    padded.remove(0, 1);
    const QString head = padded.left(padded.indexOf(QChar(0xAB)) + 1);
    // These two checks hold the setup itself: « alone fits on the first line but not with its
    // word. Without both, a « on the second line would prove nothing about the space after it.
    ASSERT_LE(metrics.horizontalAdvance(head), limit);
    ASSERT_GT(metrics.horizontalAdvance(head + QStringLiteral(" Mes")), limit);
    const StatusBubble::Layout l = StatusBubble::layout(padded, false);
    const double line = metrics.height();
    EXPECT_GT(l.text.height(), 1.5 * line);
    // Drawn: the first line ends before «, which starts the second line with its word.
    const QImage image = Renders::render(l.size, 1, [&](QPainter &p) { StatusBubble::paint(p, padded, false, 0); });
    // The alpha test is needed because a transparent pixel also has a red of 0.
    const auto ink = [](QColor c) { return c.red() < 120 && c.alpha() > 200; };
    const int firstLine = int(l.text.top());
    // Only the top 80% of the line's height is scanned, to keep the second line's letters out of
    // the result.
    const std::pair<int, int> first = columnsWhere(image, firstLine, firstLine + int(line * 0.8), ink);
    // The - 1 also drops the space before «, so this is the width up to the end of the last word
    // that may stay.
    const double before = metrics.horizontalAdvance(padded.left(padded.indexOf(QChar(0xAB)) - 1));
    EXPECT_LE(first.second, l.text.left() + before + 2) << "« stays off the first line";
}

TEST(StatusBubble, MeasuredOnTheDeviceItIsDrawnOn)
{
    const QString text = QStringLiteral("Coupé ! Il est sur la feuille.");
    const StatusBubble::Layout reference = StatusBubble::layout(text, false);
    QImage image = image144(reference.size + QSizeF(40, 20));
    const StatusBubble::Layout l = StatusBubble::layout(text, false, &image);
    EXPECT_NEAR(l.size.width(), reference.size.width(), 2);
    EXPECT_NEAR(l.size.height(), reference.size.height(), 2);
    {
        // The painter has its own block so that painting has ended before the pixels are read.
        QPainter p(&image);
        StatusBubble::paint(p, text, false, 0);
    }
    const int middle = int(l.size.height() / 2);
    const std::pair<int, int> card = columnsWhere(image, middle - 2, middle + 2, [](QColor c) {
        return c == QColor(255, 253, 245);
    });
    const std::pair<int, int> ink = columnsWhere(image, 0, int(l.size.height()), [](QColor c) {
        return c.red() < 120 && c.alpha() > 200;
    });
    // Columns count from 0, so a card 128 wide ends at column 127.
    EXPECT_NEAR(card.second, reference.size.width() - 1, 2);
    EXPECT_GE(ink.first, StatusBubble::paddingX - 2);
    EXPECT_LE(ink.second, reference.size.width() - StatusBubble::paddingX + 2);
}

TEST(DropHighlight, PhaseMarchesWithTheReferenceClock)
{
    struct Case {
        double t, phase;
    };
    // The phase gains 24 a second and wraps at 20, so the cycle lasts 20/24 s. For example 7.75 s
    // gives 186, which is nine cycles and 6. Infinity gives 0.
    const Case cases[] = {{0, 0}, {1.0 / 24, 1}, {2.0 / 24, 2}, {20.0 / 24, 0}, {5, 0}, {5 + 1.0 / 24, 1},
                          {7.5, 0}, {7.75, 6}, {std::numeric_limits<double>::infinity(), 0}};
    // The comparison does not wrap: at a full cycle, a phase just under 20 fails where 0 is
    // expected.
    for (const Case &c : cases)
        EXPECT_NEAR(DropHighlight::phase(c.t), c.phase, 1e-9) << c.t;
}

TEST(DropHighlight, BorderAndPenScaleWithTheSheet)
{
    for (const double s : {1.0, 0.5}) {
        const QSizeF size(600 * s, 848 * s);
        const QRectF bounds = DropHighlight::border(size, s).boundingRect();
        EXPECT_NEAR(bounds.left(), 13.5 * s, 1e-9) << s;
        EXPECT_NEAR(bounds.bottom(), 848 * s - 13.5 * s, 1e-9) << s;
        const QPen pen = DropHighlight::borderPen(s, 6);
        EXPECT_DOUBLE_EQ(pen.widthF(), 3 * s);
        EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
        // Qt counts dashes in pen widths: 4 × 3 = 12 points of dash and 8/3 × 3 = 8 of gap make
        // the 20-point period. The pattern is the same at both scales since the pen's width
        // carries the scale.
        EXPECT_EQ(pen.dashPattern(), QList<qreal>({4, 8.0 / 3}));
        EXPECT_DOUBLE_EQ(pen.dashOffset(), -2); // −s · phase in widths of 3 · s
        EXPECT_EQ(pen.color(), QColor::fromRgbF(200 / 255.f, 16 / 255.f, 46 / 255.f, 0.8f));
    }
}

TEST(DropHighlight, DashesMoveAlongTheTopEdge)
{
    // Along the straight top edge the pattern repeats every 20 points; a phase of 10 swaps dash and gap.
    auto row = [](double t) {
        const QImage image = Renders::render(QSizeF(600, 40), 1, [&](QPainter &p) {
            DropHighlight::paintBorder(p, QSizeF(600, 848), 1, t);
        });
        QString marks;
        // Row 13 has its centre at 13.5, on the middle of the border's line, and 40 columns hold
        // two whole periods.
        for (int x = 100; x < 140; ++x)
            marks += image.pixelColor(x, 13).alpha() > 100 ? QLatin1Char('#') : QLatin1Char('.');
        return marks;
    };
    const QString still = row(0);
    EXPECT_TRUE(still.contains(QLatin1Char('#')) && still.contains(QLatin1Char('.'))) << still.toStdString();
    EXPECT_EQ(row(20.0 / 24), still);
    EXPECT_NE(row(10.0 / 24), still);
    // Twenty marks cover one whole period, dash and gap. Ten is half of it, so a shift to either
    // side would give the same marks; the direction shows in the pen's negative dash offset.
    EXPECT_EQ(row(10.0 / 24).mid(10, 20), still.mid(0, 20)) << "ten points further along";
}

TEST(DropHighlight, LabelIsAWhiteCapsuleInTheMiddle)
{
    const QSizeF size(600, 848);
    const QRectF capsule = DropHighlight::labelRect(size, 1);
    EXPECT_NEAR(capsule.center().x(), 300, 1e-9);
    EXPECT_NEAR(capsule.center().y(), 424, 1e-9);
    const QRectF half = DropHighlight::labelRect(size * 0.5, 0.5);
    // Text measured at half the size need not be exactly half as wide, hence tolerances of a point
    // or two.
    EXPECT_NEAR(half.width(), capsule.width() / 2, 2);
    EXPECT_NEAR(half.height(), capsule.height() / 2, 1);
    const QImage image = Renders::render(size, 1, [&](QPainter &p) { DropHighlight::paintLabel(p, size, 1); });
    EXPECT_EQ(Renders::at(image, capsule.left() + 12, capsule.center().y()), QColor(Qt::white));
    bool red = false;
    // The scan looks for one pixel of the exact red, since the antialiased edges of the letters
    // are blended with the white.
    for (double x = capsule.left() + 22; x < capsule.right() - 22 && !red; x += 1)
        red = Renders::at(image, x, capsule.center().y()) == QColor(200, 16, 46);
    EXPECT_TRUE(red) << "scissors and text in festive red";
}

TEST(DropHighlight, LabelMeasuredOnTheDeviceItIsDrawnOn)
{
    const QSizeF size(600, 848);
    const QRectF capsule = DropHighlight::labelRect(size, 1);
    QImage image = image144(size);
    {
        QPainter p(&image);
        DropHighlight::paintLabel(p, size, 1);
    }
    // The capsule's rounded ends reach their full width only at half its height, so its left and
    // right edges are read there.
    const int middle = int(capsule.center().y());
    const std::pair<int, int> white = columnsWhere(image, middle - 1, middle + 1, [](QColor c) {
        return c == QColor(Qt::white);
    });
    // The whole height is scanned here because the outermost red pixel of the scissors or of the
    // last letter may lie on any row.
    const std::pair<int, int> red = columnsWhere(image, int(capsule.top()), int(capsule.bottom()), [](QColor c) {
        return c.alpha() == 255 && c.red() > 150 && c.green() < 90; // festive red, antialiased edges too
    });
    EXPECT_NEAR(white.first, capsule.left(), 3);
    EXPECT_NEAR(white.second, capsule.right(), 3);
    EXPECT_NEAR(red.first, capsule.left() + 22, 3);
    EXPECT_NEAR(red.second, capsule.right() - 22, 4) << "the text ends 22 points inside the capsule";
}

} // namespace
