#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QPaintDevice;

// Fonts asked for by PostScript name, served by the installed free faces that stand in for them.
namespace FontBook {

// An installed face: family, weight, slant, capitalisation and stretch.
struct Face {
    QString family;
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
    QFont::Capitalization capitalization = QFont::MixedCase;
    int stretch = QFont::Unstretched;
    bool operator==(const Face &) const = default;
};

// The stand-in for a PostScript name; none for a name the table does not know.
std::optional<Face> face(const QString &postScriptName);

// Every PostScript name of the table, in a fixed order.
QStringList names();

// The colour emoji face every font falls back to for the characters its own face lacks.
QString emojiFamily();

// The font for a PostScript name at px logical pixels of device (without one, of the default DPI that
// Qt's own metrics use), unhinted so that measures scale exactly; an unknown name gives the default
// family at the same size.
QFont font(const QString &postScriptName, qreal px, const QPaintDevice *device = nullptr);

// Where the stand-in's own comma reads as a point (a hairline hook on the line), the font whose comma
// a text in that face at px takes instead, as large as fits within that face's line; none for the
// other names.
std::optional<QFont> commaFont(const QString &postScriptName, qreal px, const QPaintDevice *device = nullptr);

} // namespace FontBook
