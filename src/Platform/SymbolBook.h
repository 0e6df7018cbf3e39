#pragma once

#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// System symbols by name ("scissors", "heart.fill", "star.fill"…) as vector outlines: glyphs of the
// Material Icons font taken by code point, and drawings of our own where the font has none. Outlines
// are filled (or stroked, for a rim) by the caller, so they print to PDF as they paint on screen.
// A book is used on one thread; shared() gives each thread its own, and those share the outlines
// they have made, so that one made on a worker is ready on the GUI thread.
class SymbolBook final {
public:
    // The calling thread's book over the installed Material Icons font.
    static SymbolBook &shared();

    // A book over the given font; names whose glyph it lacks are drawn as a plain disc.
    explicit SymbolBook(const QRawFont &glyphs);

    // The outline of name for a font size of px at weight (QFont's scale, 100 to 900), laid in the
    // em square centred on the origin, y downward. An unknown name gives an empty path.
    QPainterPath path(const QString &name, qreal px, int weight = QFont::Normal) const;
    // The box path() fills, without making its outline at that weight (unions of paths, which are slow):
    // the plain outline's box grown by the weight, kept by name.
    QRectF bounds(const QString &name, qreal px, int weight = QFont::Normal) const;

    // Every known name, in a fixed order.
    static QStringList names();

    // The font code point that name's outline comes from; none for drawings of our own and for
    // unknown names.
    static std::optional<char32_t> codePoint(const QString &name);

    // The installed Material Icons font (invalid when it is missing).
    static QRawFont materialIcons();

private:
    QPainterPath outline(const QString &name) const;
    QPainterPath sharedWeighted(const QString &name, int weight) const;
    QPainterPath glyph(char32_t code) const;

    QRawFont glyphs_;
    bool sharesOutlines_ = false; // a book of shared()
    mutable QHash<std::pair<QString, int>, QPainterPath> cache_; // at the reference em, per weight
    mutable QHash<QString, QRectF> bounds_;                      // of the plain outlines, at the reference em
};
