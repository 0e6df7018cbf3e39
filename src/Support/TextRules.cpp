/*
 * Judges and tidies short texts by what a reader sees as characters, not by UTF-16 units.
 * characterBounds cuts a text into grapheme clusters, and the word test and the title cleaning
 * count and slice on those offsets, so an accent or a surrogate pair is not split from its base.
 * Script detection walks code points instead, and the French spacing is a plain replacement.
 */
#include "Support/TextRules.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <unicode/uchar.h>
#include <vector>

namespace {

// Start offsets of the user-perceived characters, plus the text's length at the end.
std::vector<qsizetype> characterBounds(const QString &text)
{
    // Empty text yields the single offset 0, so characterCount, which is one less than the number
    // of offsets, gives 0.
    std::vector<qsizetype> bounds{0};
    if (text.isEmpty())
        return bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype next;
    while ((next = finder.toNextBoundary()) != -1)
        bounds.push_back(next);
    if (bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

qsizetype characterCount(const QString &text)
{
    return qsizetype(characterBounds(text).size()) - 1;
}

char32_t codePointAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    // A surrogate without its partner is returned as it stands. The index must lie inside the
    // text.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

bool isAlphabetic(char32_t c)
{
    return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool hasNumericType(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

namespace TextRules {

bool looksLikeWords(const QString &text)
{
    if (text.contains(QLatin1Char('+')))
        return false;
    const std::vector<qsizetype> bounds = characterBounds(text);
    int letters = 0;
    int numbers = 0;
    int words = 0;
    int pieceLength = 0;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        const qsizetype start = bounds[k];
        const qsizetype length = bounds[k + 1] - start;
        // Only the first code point of a character is classified, so a combining accent adds no
        // letter.
        const char32_t first = codePointAt(text, start);
        if (isAlphabetic(first))
            ++letters;
        if (hasNumericType(first))
            ++numbers;
        // A space or dash that carries a combining mark is longer than one unit and counts as part
        // of a word.
        const bool separator = length == 1 && (first == U' ' || first == U'-' || first == U'_');
        if (separator) {
            if (pieceLength >= 2)
                ++words;
            pieceLength = 0;
        } else {
            ++pieceLength;
        }
    }
    if (pieceLength >= 2)
        ++words;
    // "red-scarf-1" passes with 8 letters, 1 number and 2 words, since a one-character piece is no
    // word. "photo-12" fails, because 3 times 2 is not under 5.
    return letters >= 4 && 3 * numbers < letters && words >= 1;
}

QString cleanedGiftTitle(const QString &text)
{
    // One per thread: the pattern compiles lazily on first use.
    thread_local const QRegularExpression blanks(QStringLiteral("\\s+"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    // Blanks are folded first, no-break spaces included, so that the separators below, written
    // with plain spaces, can match.
    QString result = text.trimmed();
    result.replace(blanks, QStringLiteral(" "));

    static const QString separators[] = {QStringLiteral(" | "), QStringLiteral(" \u2013 "),
                                         QStringLiteral(" \u2014 "), QStringLiteral(" : "),
                                         QStringLiteral(" - ")};
    // Each separator is tried on what the earlier ones left: "Blue Teapot - Large | Shop" loses "
    // | Shop", then " - Large". A cut that would leave fewer than 4 characters is skipped, so "Mug
    // - Red" stays whole.
    for (const QString &separator : separators) {
        const qsizetype at = result.indexOf(separator);
        if (at < 0)
            continue;
        const QString before = result.left(at);
        if (characterCount(before) >= 4)
            result = before;
    }

    const std::vector<qsizetype> bounds = characterBounds(result);
    // Up to 44 characters are returned unchanged. Beyond that bounds[44] exists, and 44 characters
    // plus the ellipsis make 45 at most.
    if (bounds.size() - 1 < 45)
        return result;
    // Keep what comes before the last space among the first 44 characters (a space carrying a
    // combining mark is another character).
    qsizetype end = bounds[44];
    for (std::size_t k = 44; k-- > 0;) {
        if (bounds[k + 1] - bounds[k] == 1 && result.at(bounds[k]) == QLatin1Char(' ')) {
            end = bounds[k];
            break;
        }
    }
    return result.left(end) + QChar(0x2026);
}

bool isRightToLeft(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = codePointAt(text, i);
        // Steps over the low half of a surrogate pair already read.
        if (c > 0xFFFF)
            ++i;
        // Digits, blanks and punctuation do not decide, so "12" before a Hebrew word still gives
        // true.
        if (!isAlphabetic(c))
            continue;
        // The Hebrew and Arabic blocks with their neighbours, then the two ranges of presentation
        // forms.
        return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
    }
    return false;
}

QString withFrenchSpacing(QString text)
{
    // The lookahead and the lookbehind match the space alone, so the punctuation stays and the
    // text keeps its length.
    static const QRegularExpression before(QStringLiteral(" (?=[:;!?\u00BB])"));
    static const QRegularExpression after(QStringLiteral("(?<=\u00AB) "));
    text.replace(before, QStringLiteral("\u00A0"));
    text.replace(after, QStringLiteral("\u00A0"));
    return text;
}

} // namespace TextRules
