#pragma once

#include <QString>

// Small rules about texts around the document. "Characters" are user-perceived characters.
namespace TextRules {

// Whether a name (file name, alternative text) reads like words and can serve as a gift title.
bool looksLikeWords(const QString &text);

// A scraped product title tidied for a gift: blanks folded, shop suffixes cut, at most 45 characters.
QString cleanedGiftTitle(const QString &text);

// French puts a space before : ; ! ? » and after «; here that space becomes a no-break space, so a
// line never breaks there.
QString withFrenchSpacing(QString text);

// Whether the first alphabetic code point belongs to a right-to-left script.
bool isRightToLeft(const QString &text);

} // namespace TextRules
