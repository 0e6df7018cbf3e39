#include "Drawing/TitlePainter.h"

#include "Drawing/Layer.h"
#include "Drawing/PainterKit.h"
#include "Drawing/PlainText.h"
#include "Drawing/RoughRect.h"

#include <QDataStream>
#include <QHash>
#include <QPainter>

namespace TitlePainter {

namespace {

// Letters are always laid left to right: a right-to-left title orders its letters itself.
PlainText::Style letterStyle(const QString &font, double px)
{
    return {font, px, Qt::LeftToRight};
}

struct Key {
    QString title;
    double s = 0;
    double maxWidth = 0;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return ::qHashMulti(seed, key.title, key.s, key.maxWidth);
}

// Finished letters at rest, a few hundred at twice the pixels.
Layer::Cache &keptLetters()
{
    static Layer::Cache cache(32 * 1024 * 1024);
    return cache;
}

// What a letter's layer draws, apart from where the painter puts it.
QByteArray contentKey(const RansomTitle::PlacedLetter &letter, double s)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    const RansomStyle &style = letter.style;
    out << letter.letter.text << quint64(letter.letter.seed) << letter.frame << s << style.font << style.size
        << style.foreground << style.background << style.paddingH << style.paddingTop;
    return key;
}

} // namespace

LetterPose resting(int)
{
    return {};
}

LetterPose shown(bool appeared)
{
    return appeared ? LetterPose{} : LetterPose{0.05, 0};
}

RansomTitle::Measure fontMeasure()
{
    return [](const QString &text, const QString &font, double px) {
        return PlainText::lay(text, letterStyle(font, px)).size;
    };
}

RansomTitle::Layout layout(const QString &title, double s, double maxWidth)
{
    // Per thread: an export lays the title out off the GUI thread.
    static thread_local QHash<Key, RansomTitle::Layout> kept;
    const Key key{title, s, maxWidth};
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    if (kept.size() >= 64)
        kept.clear();
    return *kept.insert(key, RansomTitle::layout(title, s, maxWidth, fontMeasure()));
}

void paintLetter(QPainter &painter, const RansomTitle::PlacedLetter &letter, double s, const LetterPose &pose)
{
    if (!(pose.opacity > 0) || !(pose.scale > 0))
        return;
    const RansomStyle &style = letter.style;
    const QRectF frame = letter.frame;
    const QPointF centre = frame.center();
    PainterKit::Saved saved(painter);
    painter.translate(centre);
    painter.scale(pose.scale, pose.scale);
    painter.translate(0, style.dy * s);
    painter.rotate(style.rotation);
    painter.translate(-centre);
    const Layer::Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.28f), 0.8 * s, QPointF(0.6 * s, 1.1 * s)};
    // Glyphs may reach a little past their advance (italics, swashes).
    const double margin = 0.25 * frame.height();
    const QRectF bounds = frame.adjusted(-margin, -margin, margin, margin);
    const Layer::Content content = [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(RoughRect::path(frame, letter.letter.seed), style.background);
        const PlainText::Block text = PlainText::lay(letter.letter.text, letterStyle(style.font, style.size * s));
        PlainText::draw(p, text, frame.topLeft() + QPointF(style.paddingH * s, style.paddingTop * s),
                        style.foreground);
    };
    // A popping letter changes size every frame: nothing to keep.
    if (pose.scale == 1)
        keptLetters().paint(painter, contentKey(letter, s), bounds, pose.opacity, shadow, content);
    else
        Layer::paint(painter, bounds, pose.opacity, shadow, content);
}

void paint(QPainter &painter, const RansomTitle::Layout &layout, double s, QPointF origin, const Poses &poses)
{
    PainterKit::Saved saved(painter);
    painter.translate(origin);
    for (const RansomTitle::PlacedLetter &letter : layout.letters)
        paintLetter(painter, letter, s, poses ? poses(letter.letter.id) : LetterPose{});
}

} // namespace TitlePainter
