#include "Platform/SymbolBook.h"

#include <QMutex>

#include <QPainterPathStroker>
#include <QTransform>
#include <algorithm>
#include <array>

namespace {

// Outlines are made once at this em size and scaled to the size asked for.
// Boolean operations on paths lose their way with much larger coordinates.
constexpr qreal referenceEm = 200;
// Thickening of each side per step of 100 in weight, as a fraction of the em.
constexpr qreal weightStep = 0.003;

enum class Drawing { glyph, pinOutline, gift, moonStars, teddyBear };

struct Entry {
    const char *name;
    Drawing drawing;
    char32_t code; // the glyph, or the glyph the drawing starts from
};

// Material Icons code points (fonts-material-design-icons-iconfont), with the icons' own names.
constexpr std::array<Entry, 29> entries{{
    {"scissors", Drawing::glyph, 0xe14e},                    // content_cut
    {"photo", Drawing::glyph, 0xe410},                       // photo
    {"heart.fill", Drawing::glyph, 0xe87d},                  // favorite
    {"star.fill", Drawing::glyph, 0xe838},                   // star
    {"snowflake", Drawing::glyph, 0xeb3b},                   // ac_unit
    {"tree.fill", Drawing::glyph, 0xea63},                   // park
    {"gift.fill", Drawing::gift, 0},                         // the font has only outlined gift cards
    {"bell.fill", Drawing::glyph, 0xe7f4},                   // notifications
    {"sparkles", Drawing::glyph, 0xe65f},                    // auto_awesome
    {"moon.stars.fill", Drawing::moonStars, 0},              // our own
    {"teddybear.fill", Drawing::teddyBear, 0},               // our own
    {"circle.fill", Drawing::glyph, 0xef4a},                 // circle
    {"xmark", Drawing::glyph, 0xe5cd},                       // close
    {"arrow.triangle.2.circlepath", Drawing::glyph, 0xe627}, // sync
    {"safari", Drawing::glyph, 0xe87a},                      // explore
    {"trash", Drawing::glyph, 0xe92e},                       // delete_outline
    {"paintbrush.pointed.fill", Drawing::glyph, 0xe3ae},     // brush
    {"arrow.counterclockwise", Drawing::glyph, 0xe042},      // replay
    {"square.stack.fill", Drawing::glyph, 0xe661},           // auto_awesome_motion
    {"plus", Drawing::glyph, 0xe145},                        // add
    {"wand.and.stars", Drawing::glyph, 0xe663},              // auto_fix_high
    {"paperplane.fill", Drawing::glyph, 0xe163},             // send
    {"arrow.down.to.line", Drawing::glyph, 0xe258},          // vertical_align_bottom
    {"pin.fill", Drawing::glyph, 0xf10d},                    // push_pin
    {"pin", Drawing::pinOutline, 0xf10d},                    // push_pin, hollowed
    {"hand.draw.fill", Drawing::glyph, 0xe925},              // pan_tool
    {"paintpalette.fill", Drawing::glyph, 0xe40a},           // palette
    {"doc.on.doc", Drawing::glyph, 0xe14d},                  // content_copy
    {"doc.richtext", Drawing::glyph, 0xe873},                // description
}};

const Entry *find(const QString &name)
{
    for (const Entry &entry : entries) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

// From the 24-unit design grid of the icons (content within 2…22) to the em square about the origin.
const QTransform &grid()
{
    static const QTransform transform = [] {
        const qreal unit = referenceEm / 24;
        return QTransform(unit, 0, 0, unit, -12 * unit, -12 * unit);
    }();
    return transform;
}

// Shapes given in grid units, returned in the em square.
QPainterPath ellipse(QPointF centre, qreal rx, qreal ry, qreal degrees = 0)
{
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), rx, ry);
    return (QTransform().rotate(degrees) * QTransform::fromTranslate(centre.x(), centre.y()) * grid())
        .map(path);
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return grid().map(path);
}

// A four-pointed sparkle with concave sides.
QPainterPath sparkle(QPointF c, qreal r)
{
    QPainterPath path(QPointF(c.x(), c.y() - r));
    path.quadTo(c, QPointF(c.x() + r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() + r));
    path.quadTo(c, QPointF(c.x() - r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() - r));
    path.closeSubpath();
    return grid().map(path);
}

QPainterPath giftBox()
{
    QPainterPath box = roundedRect({3, 8, 18, 4.2}, 0.8).united(roundedRect({4.3, 13, 15.4, 8.5}, 0.8));
    box = box.subtracted(roundedRect({11.1, 7, 1.8, 16}, 0));
    // The bow: two hollow loops tilted outwards and a knot.
    for (const qreal side : {-1.0, 1.0}) {
        const QPointF centre(12 + side * 3.1, 5.4);
        const QPainterPath loop = ellipse(centre, 3.0, 1.9, side * -28);
        box = box.united(loop.subtracted(ellipse(centre, 1.6, 0.75, side * -28)));
    }
    return box.united(ellipse({12, 6.6}, 1.3, 1.3));
}

QPainterPath moonWithStars()
{
    const QPainterPath moon = ellipse({10.5, 13.2}, 8.3, 8.3).subtracted(ellipse({15.6, 9.2}, 7.4, 7.4));
    return moon.united(sparkle({17.6, 5.4}, 3.4)).united(sparkle({20.2, 12.6}, 2.0));
}

QPainterPath teddyBear()
{
    QPainterPath bear = ellipse({12, 8.4}, 4.7, 4.4);
    for (const qreal side : {-1.0, 1.0}) {
        bear = bear.united(ellipse({12 + side * 4.0, 4.6}, 2.1, 2.1));              // ear
        bear = bear.united(ellipse({12 + side * 5.3, 14.6}, 1.9, 3.0, side * -35)); // arm
        bear = bear.united(ellipse({12 + side * 3.4, 20.0}, 2.4, 2.0));             // foot
    }
    bear = bear.united(ellipse({12, 16.2}, 4.9, 5.2)); // body
    for (const qreal side : {-1.0, 1.0})
        bear = bear.subtracted(ellipse({12 + side * 1.8, 7.6}, 0.9, 0.9)); // eye
    return bear.subtracted(ellipse({12, 10.0}, 1.15, 0.8));                // nose
}

// The region within thickness of outline's border, inside it.
QPainterPath hollowed(const QPainterPath &outline, qreal thickness)
{
    QPainterPathStroker stroker;
    stroker.setWidth(2 * thickness);
    stroker.setJoinStyle(Qt::MiterJoin);
    return outline.simplified().intersected(stroker.createStroke(outline).simplified());
}

// Thicker or thinner than the font's one weight (regular), by growing or shrinking every side.
// How far an outline grows (or, below 0, shrinks) at a weight, at the reference em.
qreal growthAt(int weight)
{
    return referenceEm * weightStep * (std::clamp(weight, 100, 900) - 400) / 100.0;
}

QPainterPath weighted(const QPainterPath &outline, int weight)
{
    const qreal delta = growthAt(weight);
    if (delta == 0 || outline.isEmpty())
        return outline;
    QPainterPathStroker stroker;
    stroker.setWidth(2 * std::abs(delta));
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath band = stroker.createStroke(outline);
    return delta > 0 ? outline.united(band) : outline.subtracted(band);
}

// The outlines made by the books of shared(), all over the same font, at the reference em.
struct SharedOutlines {
    QMutex lock;
    QHash<std::pair<QString, int>, QPainterPath> paths;
};

SharedOutlines &sharedOutlines()
{
    static SharedOutlines outlines;
    return outlines;
}

} // namespace

SymbolBook &SymbolBook::shared()
{
    // One per thread: a raw font is bound to the thread that made it.
    static thread_local SymbolBook book = [] {
        SymbolBook made(materialIcons());
        made.sharesOutlines_ = true;
        return made;
    }();
    return book;
}

SymbolBook::SymbolBook(const QRawFont &glyphs) : glyphs_(glyphs)
{
    glyphs_.setPixelSize(referenceEm);
}

QRawFont SymbolBook::materialIcons()
{
    QFont font;
    font.setFamilies({QStringLiteral("Material Icons")});
    QRawFont raw = QRawFont::fromFont(font);
    // A missing family resolves to some other font: that one is of no use here.
    if (raw.familyName() != QLatin1String("Material Icons"))
        return QRawFont();
    return raw;
}

QStringList SymbolBook::names()
{
    QStringList all;
    for (const Entry &entry : entries)
        all << QString::fromLatin1(entry.name);
    return all;
}

std::optional<char32_t> SymbolBook::codePoint(const QString &name)
{
    const Entry *entry = find(name);
    if (!entry || entry->code == 0)
        return std::nullopt;
    return entry->code;
}

QPainterPath SymbolBook::path(const QString &name, qreal px, int weight) const
{
    if (!find(name))
        return {};
    const std::pair<QString, int> key(name, weight);
    auto cached = cache_.constFind(key);
    if (cached == cache_.constEnd())
        cached = cache_.insert(key, sharesOutlines_ ? sharedWeighted(name, weight) : weighted(outline(name), weight));
    const qreal scale = px / referenceEm;
    return QTransform::fromScale(scale, scale).map(*cached);
}

QRectF SymbolBook::bounds(const QString &name, qreal px, int weight) const
{
    if (!find(name))
        return {};
    auto plain = bounds_.constFind(name);
    if (plain == bounds_.constEnd())
        plain = bounds_.insert(name, outline(name).boundingRect());
    if (plain->isNull())
        return {};
    // A bolder outline is the plain one with a round band of that width around it; a lighter one lies
    // within the plain one.
    const qreal grown = std::max<qreal>(0, growthAt(weight));
    const qreal scale = px / referenceEm;
    return QTransform::fromScale(scale, scale).mapRect(plain->adjusted(-grown, -grown, grown, grown));
}

QPainterPath SymbolBook::sharedWeighted(const QString &name, int weight) const
{
    SharedOutlines &shared = sharedOutlines();
    const std::pair<QString, int> key(name, weight);
    {
        const QMutexLocker locked(&shared.lock);
        if (const auto found = shared.paths.constFind(key); found != shared.paths.constEnd())
            return *found;
    }
    // Made outside the lock: two threads may make the same outline, and the first one kept wins.
    const QPainterPath made = weighted(outline(name), weight);
    const QMutexLocker locked(&shared.lock);
    return *shared.paths.insert(key, shared.paths.value(key, made));
}

QPainterPath SymbolBook::outline(const QString &name) const
{
    const Entry *entry = find(name);
    if (!entry)
        return {};
    switch (entry->drawing) {
    case Drawing::glyph:
        return glyph(entry->code);
    case Drawing::pinOutline:
        return hollowed(glyph(entry->code), referenceEm * 2 / 24);
    case Drawing::gift:
        return giftBox();
    case Drawing::moonStars:
        return moonWithStars();
    case Drawing::teddyBear:
        return teddyBear();
    }
    return {};
}

QPainterPath SymbolBook::glyph(char32_t code) const
{
    if (!glyphs_.isValid() || !glyphs_.supportsCharacter(code)) {
        // A plain disc the size of the icons' content stands in for a missing glyph.
        QPainterPath disc;
        disc.addEllipse(QPointF(0, 0), referenceEm * 10 / 24, referenceEm * 10 / 24);
        return disc;
    }
    const QList<quint32> indexes = glyphs_.glyphIndexesForString(QString::fromUcs4(&code, 1));
    if (indexes.isEmpty())
        return {};
    // The em square lies on the baseline: x 0…em, y −em…0.
    return glyphs_.pathForGlyph(indexes.first()).translated(-referenceEm / 2, referenceEm / 2);
}
