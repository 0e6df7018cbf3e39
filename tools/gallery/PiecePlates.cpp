// A cut piece with and without its picture, and the offcut around it, on kraft paper at ×3.
#include "Drawing/CutoutPiece.h"
#include "Drawing/OffcutPiece.h"
#include "Drawing/PaperPainter.h"
#include "Import/ScissorPath.h"
#include "Plates.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Draws a toy picture and a round cut about its ball, then lists three plates made from them.
// samplePicture and samplePolygon run once, on the first plate rendered, and piecePlate keeps
// their results for the later ones. piecePlates only names the plates; the drawing waits until a
// plate's render is called.
constexpr QSizeF pictureFrame{220, 165};

// A made-up photo of a toy: a red ball with a stripe on a blue-grey studio backdrop, 1400 px wide.
QImage samplePicture()
{
    QImage picture(1400, 1050, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, 1050);
    backdrop.setColorAt(0, QColor(196, 214, 228));
    backdrop.setColorAt(1, QColor(120, 140, 160));
    p.fillRect(picture.rect(), backdrop);
    p.setBrush(QColor(205, 40, 45));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(700, 540), 380, 380);
    p.setBrush(QColor(250, 220, 90));
    // 760 is the ball's diameter, so the stripe runs from x 320 to 1080, the ball's own left and
    // right edges.
    p.drawRect(QRectF(320, 500, 760, 90));
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QPointF(570, 380), 80, 55);
    return picture;
}

// A hand cut around the ball.
std::vector<Point> samplePolygon()
{
    ScissorPath::Polygon subject;
    // 48 points, 7.5° apart, on a circle 10 px wider than the ball. For i = 12 the angle is a
    // quarter turn and the point is (700, 930), below the centre because y grows downwards.
    for (int i = 0; i < 48; ++i) {
        const double a = 2 * std::numbers::pi * i / 48;
        subject.push_back({700 + 390 * std::cos(a), 540 + 390 * std::sin(a)});
    }
    std::vector<Point> points;
    // Without a cut, points stays empty and the plates are painted with an empty polygon.
    if (auto cut = ScissorPath::aroundSubject(subject, 1400, 1050, 42))
        for (const ScissorPath::Point &q : *cut)
            points.push_back({q.x, q.y});
    return points;
}

QImage piecePlate(bool withPicture, bool offcut)
{
    // Static, so the address handed to the painters stays valid and the plates share one picture
    // and one cut.
    static const QImage picture = samplePicture();
    static const std::vector<Point> polygon = samplePolygon();
    // The frame plus 20 points on each side: 260 × 205 points, or 780 × 615 pixels at ×3.
    return renderPlate(pictureFrame + QSizeF(40, 40), 3, Qt::transparent, [&](QPainter &p) {
        // Painted before the translation, so the paper starts at the plate's corner; what exceeds
        // the plate is cut off by the image's edge.
        PaperPainter::paint(p, PaperStyle::kraft, QSizeF(600, 848), 0);
        p.translate(20, 20);
        if (offcut)
            OffcutPiece::paint(p, &picture, polygon, pictureFrame);
        else
            CutoutPiece::paint(p, withPicture ? &picture : nullptr, polygon, pictureFrame, 1, 1);
    });
}

} // namespace

std::vector<Plate> piecePlates()
{
    return {
        {QStringLiteral("piece-picture.png"), [] { return piecePlate(true, false); }},
        {QStringLiteral("piece-placeholder.png"), [] { return piecePlate(false, false); }},
        {QStringLiteral("offcut.png"), [] { return piecePlate(true, true); }},
    };
}
