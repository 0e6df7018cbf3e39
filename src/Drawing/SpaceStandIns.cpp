#include "Drawing/SpaceStandIns.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QTextCharFormat>

#include <algorithm>
#include <optional>

namespace SpaceStandIns {

namespace {

constexpr char16_t space = u' ';
constexpr char16_t noBreakSpace = 0x00A0;

// A blank's width: a fraction of the em, or the face's own space, figure or point.
struct Width {
    enum Kind { em, ownSpace, narrow, figure, point } kind;
    double ems = 0;
};

// Unicode's blanks (Zs) by their usual widths; the narrow no-break space is a mid space at most as
// wide as the face's own space. None for a character that is not such a blank.
std::optional<Width> widthOf(char16_t c)
{
    switch (c) {
    case 0x00A0: return Width{Width::ownSpace};
    case 0x2000: case 0x2002: return Width{Width::em, 1.0 / 2};
    case 0x2001: case 0x2003: case 0x3000: return Width{Width::em, 1};
    case 0x2004: return Width{Width::em, 1.0 / 3};
    case 0x2005: return Width{Width::em, 1.0 / 4};
    case 0x2006: return Width{Width::em, 1.0 / 6};
    case 0x2007: return Width{Width::figure};
    case 0x2008: return Width{Width::point};
    case 0x2009: return Width{Width::em, 1.0 / 5};
    case 0x200A: return Width{Width::em, 1.0 / 16};
    case 0x202F: return Width{Width::narrow, 1.0 / 4};
    case 0x205F: return Width{Width::em, 4.0 / 18};
    default: return std::nullopt;
    }
}

bool breaksNot(char16_t c)
{
    return c == 0x00A0 || c == 0x2007 || c == 0x202F;
}

// The face that draws font's own characters, kept per thread by the font's key: making it costs more
// than laying out a caption.
QRawFont faceOf(const QFont &font)
{
    static thread_local QHash<QString, QRawFont> faces;
    const QString key = font.key();
    if (const auto found = faces.constFind(key); found != faces.constEnd())
        return *found;
    if (faces.size() >= 64) // a sheet uses a few fonts at a few sizes
        faces.clear();
    return *faces.insert(key, QRawFont::fromFont(font));
}

// The face's advance of one character, unhinted.
double advance(const QRawFont &face, char16_t c)
{
    const QList<quint32> glyphs = face.glyphIndexesForString(QString(QChar(c)));
    if (glyphs.isEmpty())
        return 0;
    return face.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics).value(0).x();
}

double pixels(const Width &width, const QRawFont &face)
{
    switch (width.kind) {
    case Width::em: return width.ems * face.pixelSize();
    case Width::ownSpace: return advance(face, space);
    case Width::narrow: return std::min(advance(face, space), width.ems * face.pixelSize());
    case Width::figure: return advance(face, u'0');
    case Width::point: return advance(face, u'.');
    }
    return 0;
}

} // namespace

Text of(const QString &text, const QFont &font)
{
    Text result{text, {}};
    std::optional<QRawFont> face;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        const std::optional<Width> width = widthOf(c);
        if (!width)
            continue;
        if (!face)
            face = faceOf(font);
        const char16_t standIn = breaksNot(c) ? noBreakSpace : space;
        if (!face->isValid() || face->supportsCharacter(QChar(c)) || !face->supportsCharacter(QChar(standIn)))
            continue;
        result.text[at] = QChar(standIn);
        QTextCharFormat spacing;
        spacing.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        spacing.setFontLetterSpacing(pixels(*width, *face) - advance(*face, standIn));
        result.widths.push_back({int(at), 1, spacing});
    }
    return result;
}

} // namespace SpaceStandIns
