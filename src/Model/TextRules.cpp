/*
 * Judges whether a text reads like words by walking it one grapheme at a time, counting letters,
 * numerals and pieces of two graphemes or more.
 */
#include "Model/TextRules.h"

#include <QTextBoundaryFinder>
#include <unicode/uchar.h>

namespace TextRules {

bool looksLikeWords(const QString &text)
{
    if (text.contains(QLatin1Char('+')))
        return false;
    int letters = 0;
    int numbers = 0;
    int words = 0;
    int pieceLength = 0;
    auto endPiece = [&] {
        if (pieceLength >= 2)
            ++words;
        pieceLength = 0;
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        // Guarantees progress: the finder gives -1 when it has no further boundary, and the rest
        // is then taken as one cluster.
        if (end <= start)
            end = text.size();
        const QStringView cluster = QStringView(text).mid(start, end - start);
        const char32_t first = cluster.at(0).isHighSurrogate() && cluster.size() > 1
                                   ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                                   : char32_t(cluster.at(0).unicode());
        if (u_hasBinaryProperty(UChar32(first), UCHAR_ALPHABETIC))
            ++letters;
        if (u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE)
            ++numbers;
        if (cluster == u" " || cluster == u"-" || cluster == u"_")
            endPiece();
        else
            ++pieceLength;
        start = end;
    }
    endPiece();
    // "Lego 4" passes with 4 letters and 1 number (3 < 4), while "Lego 42" fails (6 < 4 is false).
    return letters >= 4 && 3 * numbers < letters && words >= 1;
}

} // namespace TextRules
