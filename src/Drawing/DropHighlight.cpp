/*
 * Paints the two parts of the drop highlight independently: paintBorder follows the time, through
 * phase and borderPen, while paintLabel depends on size and scale alone. labelRect and paintLabel
 * both go through label and capsuleOf, so a change to the capsule's sums reaches the reported
 * rectangle and the painted one. The painting functions draw nothing for an unusable size or
 * scale.
 */
#include "Drawing/DropHighlight.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Platform/FontBook.h"
#include "Platform/SymbolBook.h"
#include "Support/Langue.h"
#include "Support/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace DropHighlight {

namespace {

bool usableScale(double s)
{
    return std::isfinite(s) && s > 0;
}

struct Label {
    QFont font;
    QString text;
    QPainterPath symbol; // centred on the origin
    double textWidth = 0;
    double height = 0;
};

Label label(double s, const QPaintDevice *device)
{
    Label l;
    l.font = FontBook::font(QStringLiteral("Noteworthy-Bold"), 24 * s, device);
    l.text = Langue::texteEntier(QStringLiteral("Lâche, je découpe !"));
    l.symbol = SymbolBook::shared().path(QStringLiteral("scissors"), 24 * s);
    // The same device serves the font and its metrics, so the text is measured for where it will
    // be drawn.
    const QFontMetricsF metrics(l.font, device);
    l.textWidth = metrics.horizontalAdvance(l.text);
    l.height = std::max(metrics.height(), l.symbol.boundingRect().height());
    return l;
}

QRectF capsuleOf(const Label &l, QSizeF size, double s)
{
    const double content = l.symbol.boundingRect().width() + 10 * s + l.textWidth;
    // Room of 22·s at each end and 10·s above and below. At s = 1, a symbol 26 wide, text 180 wide
    // and a height of 34 give 260 × 54.
    const QSizeF box(content + 44 * s, l.height + 20 * s);
    return QRectF(QPointF((size.width() - box.width()) / 2, (size.height() - box.height()) / 2), box);
}

} // namespace

double phase(double t)
{
    // The dashes repeat every 12 + 8 = 20 units, so wrapping there shows no jump. At t = 1 the
    // result is 24 − 20 = 4.
    const double result = std::fmod(24 * t, 20.0);
    return std::isfinite(result) ? result : 0;
}

QPainterPath border(QSizeF size, double s)
{
    const double half = 1.5 * s;
    // At s = 2 the centre line is inset by 27 with radius 29; half the pen adds 3 outward, so the
    // outer edge lies 24 inside the frame with radius 32.
    const QRectF rect = QRectF(QPointF(), size).adjusted(12 * s + half, 12 * s + half, -12 * s - half, -12 * s - half);
    return PainterKit::continuousRoundedRect(rect, 16 * s - half);
}

QPen borderPen(double s, double phase)
{
    return PainterKit::dashedPen(Color::festiveRed.toQColor(0.8), 3 * s, {12 * s, 8 * s}, -s * phase, Qt::RoundCap);
}

void paintBorder(QPainter &painter, QSizeF size, double s, double t)
{
    if (!PainterKit::drawable(size) || !usableScale(s))
        return;
    PainterKit::Saved saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(borderPen(s, phase(t)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border(size, s));
}

QRectF labelRect(QSizeF size, double s)
{
    if (!usableScale(s))
        return {};
    return capsuleOf(label(s, nullptr), size, s);
}

void paintLabel(QPainter &painter, QSizeF size, double s)
{
    if (!PainterKit::drawable(size) || !usableScale(s))
        return;
    const Label l = label(s, painter.device());
    const QRectF capsule = capsuleOf(l, size, s);
    const QColor red = Color::festiveRed.toQColor();
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.2f), 8 * s, QPointF(0, 3 * s)};
    Layer::paint(painter, capsule, 1, shadow, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(PainterKit::continuousRoundedRect(capsule, capsule.height() / 2), Qt::white);
        const QRectF glyph = l.symbol.boundingRect();
        const double x = capsule.left() + 22 * s;
        // Subtracting the glyph's own left edge and centre places it correctly wherever its path
        // sits around the origin.
        p.fillPath(l.symbol.translated(x - glyph.left(), capsule.center().y() - glyph.center().y()), red);
        p.setFont(l.font);
        p.setPen(red);
        const QRectF textRect(x + glyph.width() + 10 * s, capsule.top(), l.textWidth + 1, capsule.height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.text);
    });
}

} // namespace DropHighlight
