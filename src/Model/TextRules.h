#pragma once

#include <QString>

// Rules on the texts of a gift: names, titles and their direction.
namespace TextRules {

// True when text reads like words and can serve as a gift's name.
bool looksLikeWords(const QString &text);

// A title hint tidied for use as a gift's title.
QString cleanedGiftTitle(const QString &text);

// True when text should be laid out right to left.
bool isRightToLeft(const QString &text);

} // namespace TextRules
