#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

class QFont;

// Space characters a face has no glyph for (the narrow no-break space between a price's thousands in
// the handwriting) would be drawn by whatever face the system falls back to, at that face's width or
// none. They are drawn instead with the face's own space, a no-break one where the blank does not
// break, widened or narrowed to the blank's width.
namespace SpaceStandIns {

struct Text {
    QString text;                          // as long as the text given, each missing blank replaced
    QList<QTextLayout::FormatRange> widths; // the spacing that gives each stand-in its blank's width
};

// The text to lay out in font for text; without a missing blank, text itself and no ranges.
Text of(const QString &text, const QFont &font);

} // namespace SpaceStandIns
