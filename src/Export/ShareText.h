#pragma once

#include "Model/WishList.h"

#include <QString>

#include <vector>

// The list as plain text, sent beside the picture when it is shared.
namespace ShareText {

// "🎅 " + title, an empty line, one numbered line per gift in reading order (each followed by its
// link when it has one), then an empty line and the signature when there is one. Lines joined with
// "\n", none after the last; nothing trimmed.
QString make(const WishList &list);

// The gifts from the top of the sheet down, left to right at one height, drawing order at one place.
std::vector<const WishItem *> readingOrder(const WishList &list);

} // namespace ShareText
