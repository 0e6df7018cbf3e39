// What moves on the sheet: the cutting animation at four moments, the two status bubbles, the drop
// highlight and a frame of snow.
#include "Drawing/CutOverlay.h"
#include "Drawing/DropHighlight.h"
#include "Drawing/PaperPainter.h"
#include "Drawing/SnowPainter.h"
#include "Drawing/StatusBubble.h"
#include "Plates.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// Pairs each file name with a function that paints the picture when called, so building the list
// draws nothing. Each function goes through renderPlate and lays down a paper first, then the
// moving element on top. Progress and animation values are constants instead of clock readings,
// which keeps each plate on the same frame from one run to the next.
std::vector<Point> giftOutline()
{
    std::vector<Point> points;
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        // Starts at the top, since y grows downwards, and goes round once. The last point stops
        // one step short of the first, so no point is doubled.
        const double a = 2 * std::numbers::pi * i / count - std::numbers::pi / 2;
        // The radius swings between 0.38 and 0.46, giving five bulges while staying inside the
        // unit square. The first point has sin(5a) = -1, so it lies at (0.5, 0.12).
        const double r = 0.42 + 0.04 * std::sin(5 * a);
        points.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
    }
    return points;
}

Plate cutPlate(double p)
{
    // Progress becomes a three-digit percentage, 0.25 giving cut-025.png, so the files sort in the
    // order of the animation. Rounding keeps a product just under a whole number from losing one.
    return {QStringLiteral("cut-%1.png").arg(int(std::lround(p * 100)), 3, 10, QLatin1Char('0')), [p] {
                const QSizeF frame(220, 165);
                return renderPlate(frame + QSizeF(40, 40), 3, Qt::transparent, [&](QPainter &painter) {
                    // The paper is laid out at full sheet size, larger than the plate, so only its
                    // top-left part shows behind the photo.
                    PaperPainter::paint(painter, PaperStyle::kraft, QSizeF(600, 848), 0);
                    painter.translate(20, 20);
                    QLinearGradient photo(0, 0, frame.width(), frame.height());
                    photo.setColorAt(0, QColor(120, 150, 190));
                    photo.setColorAt(1, QColor(70, 50, 40));
                    painter.fillRect(QRectF(QPointF(), frame), photo);
                    CutOverlay::paint(painter, giftOutline(), frame, p);
                });
            }};
}

Plate bubblePlate(const QString &file, const QString &text, bool spinner)
{
    return {file, [=] {
                // Measured with the same text and spinner flag as the paint call below, so the
                // plate fits the bubble whatever the length of the message.
                const StatusBubble::Layout l = StatusBubble::layout(text, spinner);
                return renderPlate(l.size + QSizeF(40, 40), 3, Qt::transparent, [&](QPainter &painter) {
                    PaperPainter::paint(painter, PaperStyle::seyes, QSizeF(600, 848), 0);
                    // Of the 40 extra units of height, 16 go above the bubble and 24 below; the
                    // width is split evenly.
                    painter.translate(20, 16);
                    StatusBubble::paint(painter, text, spinner, 0.3);
                });
            }};
}

} // namespace

std::vector<Plate> motionPlates()
{
    std::vector<Plate> plates;
    for (const double p : {0.0, 0.25, 0.5, 1.0})
        plates.push_back(cutPlate(p));
    plates.push_back(bubblePlate(QStringLiteral("bubble-busy.png"),
                                 QStringLiteral("Je cherche l'image et je sors les ciseaux…"), true));
    plates.push_back(bubblePlate(QStringLiteral("bubble-toast.png"),
                                 QStringLiteral("Impossible de lire « cadeau de Noël très très long nom.heic » : "
                                                "le fichier est abîmé."),
                                 false));
    // Half-size sheet, 300 × 424. The highlight receives the same factor as the paper's size, and
    // the two must change together.
    const double s = 0.5;
    const QSizeF sheet(600 * s, 848 * s);
    plates.push_back({QStringLiteral("drop-highlight.png"), [=] {
                          return renderPlate(sheet, 2, Qt::transparent, [&](QPainter &painter) {
                              PaperPainter::paint(painter, PaperStyle::seyes, sheet, 0);
                              DropHighlight::paintBorder(painter, sheet, s, 760000000.3);
                              DropHighlight::paintLabel(painter, sheet, s);
                          });
                      }});
    plates.push_back({QStringLiteral("snow.png"), [] {
                          const QSizeF page(600, 848);
                          return renderPlate(page, 2, Qt::transparent, [&](QPainter &painter) {
                              PaperPainter::paint(painter, PaperStyle::sapin, page, 0);
                              SnowPainter::paint(painter, page, 760000000.0);
                          });
                      }});
    return plates;
}
