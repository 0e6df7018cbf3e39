/*
 * Cuts a title into words and letters, gives each letter a seeded style and places the results as
 * paper scraps. The title is shortened first, split at white space, then split again according to
 * script; each word becomes a row of padded letters, and FlowLayout arranges those rows as units
 * into lines. One running letter number links the steps: it feeds the seed, fixes the final order
 * and sets the animation delay. Text sizes come only from the measure passed in.
 */
#include "Drawing/RansomTitle.h"

#include "Drawing/FlowLayout.h"
#include "Support/TextRules.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace RansomTitle {

namespace {

using Range = std::pair<char32_t, char32_t>;

// Scripts whose letters join: the whole word is one scrap, so it stays shaped.
constexpr std::initializer_list<Range> joinedScripts{
    {0x0600, 0x08FF}, {0x0900, 0x0DFF}, {0x0F00, 0x109F}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}};

// Scripts written without spaces: cut into runs of three so that lines can break.
constexpr std::initializer_list<Range> unspacedScripts{
    {0x0E00, 0x0EFF}, {0x3040, 0x30FF}, {0x3400, 0x9FFF}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF}};

// Compares whole code points rather than UTF-16 units, so a character outside the basic plane is
// not mistaken for its surrogates. A single hit is enough, and range ends are inclusive.
bool anyScalarIn(const QString &text, std::initializer_list<Range> ranges)
{
    const QList<uint> scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [ranges](uint c) {
        return std::any_of(ranges.begin(), ranges.end(),
                           [c](const Range &r) { return c >= r.first && c <= r.second; });
    });
}

// The grapheme clusters of text, at most limit of them (negative: all).
QStringList clusters(const QString &text, qsizetype limit = -1)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype next;
    // The limit is tested before the finder moves, so a limit of 0 returns nothing. A negative
    // limit never equals the list's size, leaving the end of the text, reported as -1, to stop the
    // loop.
    while (result.size() != limit && (next = finder.toNextBoundary()) != -1) {
        if (next > start)
            result << text.mid(start, next - start);
        start = next;
    }
    return result;
}

// Only the first code point of the cluster decides; an empty cluster is not white space.
bool isWhiteSpace(const QString &cluster)
{
    const QList<uint> scalars = cluster.toUcs4();
    return !scalars.isEmpty() && QChar::isSpace(char32_t(scalars.first()));
}

// Runs of clusters between white space.
std::vector<QStringList> parts(const QString &text)
{
    std::vector<QStringList> result;
    QStringList part;
    for (const QString &cluster : clusters(text)) {
        if (!isWhiteSpace(cluster)) {
            // Empty parts are never stored, so leading, trailing or doubled spaces produce no
            // words.
            part << cluster;
        } else if (!part.isEmpty()) {
            result.push_back(part);
            part.clear();
        }
    }
    if (!part.isEmpty())
        result.push_back(part);
    return result;
}

// A word's letters side by side in stacking order, vertically centred, framed relative to the word;
// and the word's size.
std::pair<std::vector<PlacedLetter>, QSizeF> stacked(const Word &word, double s, const Measure &measure)
{
    std::vector<PlacedLetter> letters;
    double height = 0;
    // Works in two passes: the common height is known only once each letter has been measured, and
    // vertical centring needs it. At s = 1, letters 30 and 40 high end up at y = 5 and y = 0.
    for (const Letter &letter : stackOrder(word)) {
        const RansomStyle style = RansomStyle::make(letter.seed);
        const QSizeF text = measure(letter.text, style.font, style.size * s);
        const QSizeF padded(text.width() + 2 * style.paddingH * s,
                            text.height() + (style.paddingTop + style.paddingBottom) * s);
        letters.push_back({letter, style, QRectF(QPointF(0, 0), padded)});
        height = std::max(height, padded.height());
    }
    double x = 0;
    for (PlacedLetter &placed : letters) {
        placed.frame.moveTopLeft(QPointF(x, (height - placed.frame.height()) / 2));
        x += placed.frame.width() + letterSpacing * s;
    }
    // Takes back the gap added after the last letter: two letters 20 wide at s = 1 leave x at 43,
    // and the word is 41.5 wide. An empty word would otherwise get a negative width.
    const double width = letters.empty() ? 0 : x - letterSpacing * s;
    return {letters, QSizeF(width, height)};
}

// One word of one letter per cluster, numbered from n on.
Word wordOf(int id, const QStringList &characters, int &n)
{
    // n is advanced for the caller too, so numbering runs on into the next word and letter ids
    // stay unique within the title.
    Word word{id, {}};
    for (const QString &character : characters) {
        word.letters.push_back({n, character, seed(n, character)});
        ++n;
    }
    return word;
}

} // namespace

std::uint64_t seed(int n, const QString &text)
{
    const QList<uint> scalars = text.toUcs4();
    // Held in 64 bits so that the product below is not cut to 32. For n = 0 and "A" (65) the seed
    // is 172538324478; the same letter at n = 1 gives 97 more. Only the first code point counts,
    // and empty text counts as 0.
    const std::uint64_t c = scalars.isEmpty() ? 0 : scalars.first();
    return std::uint64_t(n) * 97u + 13u + c * 2654435761u;
}

std::vector<Word> words(const QString &text)
{
    std::vector<Word> result;
    int n = 0;
    for (const QStringList &part : parts(text)) {
        const QString whole = part.join(QString());
        // Joined scripts are tested first, so one such character makes a mixed word a single
        // letter, using up one number however long it is.
        if (anyScalarIn(whole, joinedScripts)) {
            result.push_back({int(result.size()), {{n, whole, seed(n, whole)}}});
            ++n;
        } else if (anyScalarIn(whole, unspacedScripts)) {
            // Seven clusters become words of 3, 3 and 1. Each takes the next word id, since the id
            // is the number of words stored so far.
            for (qsizetype k = 0; k < part.size(); k += 3)
                result.push_back(wordOf(int(result.size()), part.mid(k, 3), n));
        } else {
            result.push_back(wordOf(int(result.size()), part, n));
        }
    }
    return result;
}

QString drawnText(const QString &title)
{
    // Counts clusters, not UTF-16 units, so the cut cannot split an accent or surrogate pair from
    // its base. White space counts towards the limit as well.
    return clusters(title, maxDrawnCharacters).join(QString());
}

std::vector<Letter> stackOrder(const Word &word)
{
    std::vector<Letter> letters = word.letters;
    QString text;
    for (const Letter &letter : letters)
        text += letter.text;
    if (TextRules::isRightToLeft(text))
        std::reverse(letters.begin(), letters.end());
    return letters;
}

Layout layout(const QString &title, double s, double maxWidth, const Measure &measure)
{
    const QString text = drawnText(title);
    std::vector<std::vector<PlacedLetter>> stacks;
    std::vector<QSizeF> sizes;
    for (const Word &word : words(text)) {
        // stacks and sizes grow together, so index k means the same word in both and in the frames
        // returned by the flow.
        auto [letters, size] = stacked(word, s, measure);
        stacks.push_back(std::move(letters));
        sizes.push_back(size);
    }
    // Never mirrored by the platform: right to left comes only from here.
    const FlowLayout flow{wordSpacing * s, lineSpacing * s, TextRules::isRightToLeft(text)};
    Layout result;
    result.size = flow.sizeThatFits(maxWidth, sizes);
    const std::vector<QRectF> frames = flow.place(QRectF(QPointF(0, 0), result.size), sizes);
    for (std::size_t k = 0; k < stacks.size(); ++k) {
        for (PlacedLetter &placed : stacks[k]) {
            // Moves the letter from word coordinates to title coordinates; its place within the
            // word is kept.
            placed.frame.translate(frames[k].topLeft());
            result.letters.push_back(std::move(placed));
        }
    }
    // Restores reading order, which stackOrder reversed inside right-to-left words. The ids are
    // unique, so the unstable sort still has one possible result.
    std::sort(result.letters.begin(), result.letters.end(),
              [](const PlacedLetter &a, const PlacedLetter &b) { return a.letter.id < b.letter.id; });
    return result;
}

double delay(int letterId)
{
    // Letter 0 starts after 0.3, letter 10 after 0.65 and letter 199 after 7.265.
    return 0.3 + 0.035 * letterId;
}

} // namespace RansomTitle
