#pragma once

#include "Drawing/RansomStyle.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The list title as magazine letters: words and letters, their seeded looks and their places.
// Everything here is a pure function of the title and the sheet scale; fonts only enter through the
// measure a caller hands in.
namespace RansomTitle {

struct Letter {
    int id = 0;   // running number over the whole title
    QString text; // one character (grapheme cluster), or a whole joined-script word
    std::uint64_t seed = 0;
    bool operator==(const Letter &) const = default;
};

struct Word {
    int id = 0;                  // position in the title
    std::vector<Letter> letters; // in reading order
    bool operator==(const Word &) const = default;
};

// Words cut at white space; joined scripts stay one letter, scripts without spaces go in runs of 3.
// The text is never normalised: composed and decomposed accents give different seeds.
std::vector<Word> words(const QString &text);

// The seed of letter number n whose text is text: n × 97 + 13 + first scalar × 2654435761, wrapping.
std::uint64_t seed(int n, const QString &text);

// At most this many characters of a title are drawn: each costs a layer and a shadow per frame.
constexpr int maxDrawnCharacters = 200;

// The title cut after its first maxDrawnCharacters characters (grapheme clusters).
QString drawnText(const QString &title);

// A word's letters from left to right: reversed when the word's own script runs right to left, so
// left-to-right words and numbers keep their reading order inside a right-to-left title.
std::vector<Letter> stackOrder(const Word &word);

// Seconds from a change of appearance to the start of letter id's spring.
double delay(int letterId);

// The pop-in spring: response in seconds, damping fraction.
constexpr double springResponse = 0.42;
constexpr double springDamping = 0.55;

// Gaps, in points before the sheet scale.
constexpr double wordSpacing = 13;
constexpr double lineSpacing = 9;
constexpr double letterSpacing = 1.5;

// The natural size of text in the font of that PostScript name at px pixels.
using Measure = std::function<QSizeF(const QString &text, const QString &font, double px)>;

struct PlacedLetter {
    Letter letter;
    RansomStyle style;
    QRectF frame; // the padded text, before the letter's turn, shift and pop
    bool operator==(const PlacedLetter &) const = default;
};

struct Layout {
    QSizeF size;                       // at most maxWidth wide; a wider word overhangs both sides
    std::vector<PlacedLetter> letters; // in reading order
    bool operator==(const Layout &) const = default;
};

// The drawn part of title laid out at scale s in lines no wider than maxWidth, with frames relative
// to the top-left corner of a box of the returned size.
Layout layout(const QString &title, double s, double maxWidth, const Measure &measure);

} // namespace RansomTitle
