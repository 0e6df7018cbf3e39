// The status bubble's layout and look, and the drop highlight's marching border and label.
#include "Drawing/DropHighlight.h"
#include "Drawing/StatusBubble.h"
#include "Renders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(StatusBubble, WidthFromTheTextUpTo320)
{
    struct Case {
        double textWidth;
        bool spinner;
        double width;
        double textLeft;
        double wrapWidth;
    };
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
        double askedAt = -1;
        const StatusBubble::Layout l = StatusBubble::layout(c.textWidth, c.spinner, [&](double width) {
            askedAt = width;
            return width < c.textWidth ? 44.0 : 22.0; // two lines once wrapped
        });
        EXPECT_DOUBLE_EQ(l.size.width(), c.width) << c.textWidth;
        EXPECT_DOUBLE_EQ(l.text.left(), c.textLeft) << c.textWidth;
        EXPECT_DOUBLE_EQ(askedAt, c.wrapWidth) << c.textWidth;
        EXPECT_DOUBLE_EQ(l.size.height(), l.text.height() + 16) << c.textWidth;
        EXPECT_EQ(l.spinner.isEmpty(), !c.spinner) << c.textWidth;
    }
}

TEST(StatusBubble, SpinnerBesideAOneLineText)
{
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
    EXPECT_GT(many.size.height(), 1.8 * one.size.height() - 16);
}

TEST(StatusBubble, CardTextAndSpinnerColours)
{
    const QString text = QStringLiteral("<b>pas du HTML</b>");
    const StatusBubble::Layout l = StatusBubble::layout(text, true);
    const QImage image = Renders::render(l.size + QSizeF(20, 20), 2, [&](QPainter &p) {
        p.translate(10, 10);
        StatusBubble::paint(p, text, true, 0);
    });
    EXPECT_EQ(Renders::at(image, 10 + l.size.width() - 6, 10 + l.size.height() / 2), QColor(255, 253, 245));
    // The shadow falls below the card, not above it.
    EXPECT_GT(Renders::at(image, 10 + l.size.width() / 2, 10 + l.size.height() + 2).alpha(),
              Renders::at(image, 10 + l.size.width() / 2, 8).alpha());
    // The top spoke leads at t = 0 and is drawn at full strength in the text's colour.
    EXPECT_EQ(Renders::at(image, 10 + l.spinner.center().x(), 10 + l.spinner.top() + 2.5), QColor(43, 43, 43));
    EXPECT_EQ(Spinner::leadSpoke(0), 0);
    EXPECT_EQ(Spinner::leadSpoke(0.5), 6);
    EXPECT_EQ(Spinner::leadSpoke(12.999), 11);
    EXPECT_EQ(Spinner::leadSpoke(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(DropHighlight, PhaseMarchesWithTheReferenceClock)
{
    struct Case {
        double t, phase;
    };
    const Case cases[] = {{0, 0}, {1.0 / 24, 1}, {2.0 / 24, 2}, {20.0 / 24, 0}, {5, 0}, {5 + 1.0 / 24, 1},
                          {7.5, 0}, {7.75, 6}, {std::numeric_limits<double>::infinity(), 0}};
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
        for (int x = 100; x < 140; ++x)
            marks += image.pixelColor(x, 13).alpha() > 100 ? QLatin1Char('#') : QLatin1Char('.');
        return marks;
    };
    const QString still = row(0);
    EXPECT_TRUE(still.contains(QLatin1Char('#')) && still.contains(QLatin1Char('.'))) << still.toStdString();
    EXPECT_EQ(row(20.0 / 24), still);
    EXPECT_NE(row(10.0 / 24), still);
    EXPECT_EQ(row(10.0 / 24).mid(10, 20), still.mid(0, 20)) << "ten points further along";
}

TEST(DropHighlight, LabelIsAWhiteCapsuleInTheMiddle)
{
    const QSizeF size(600, 848);
    const QRectF capsule = DropHighlight::labelRect(size, 1);
    EXPECT_NEAR(capsule.center().x(), 300, 1e-9);
    EXPECT_NEAR(capsule.center().y(), 424, 1e-9);
    const QRectF half = DropHighlight::labelRect(size * 0.5, 0.5);
    EXPECT_NEAR(half.width(), capsule.width() / 2, 2);
    EXPECT_NEAR(half.height(), capsule.height() / 2, 1);
    const QImage image = Renders::render(size, 1, [&](QPainter &p) { DropHighlight::paintLabel(p, size, 1); });
    EXPECT_EQ(Renders::at(image, capsule.left() + 12, capsule.center().y()), QColor(Qt::white));
    bool red = false;
    for (double x = capsule.left() + 22; x < capsule.right() - 22 && !red; x += 1)
        red = Renders::at(image, x, capsule.center().y()) == QColor(200, 16, 46);
    EXPECT_TRUE(red) << "scissors and text in festive red";
}

} // namespace
