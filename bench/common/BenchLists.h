#pragma once

#include "Model/WishList.h"

// A list as large as a busy sheet: gifts with 80-point cut polygons and stickers, always the same.
WishList benchList(int gifts = 100, int stickers = 30);

// The largest list a list file may hold: as many gifts and stickers as allowed, every cut polygon and
// every text at its longest, the gifts' pictures named "cadeau-0.png" to "cadeau-9.png".
WishList largestAllowedList();

// A list at the limits a file allows for gifts: 120 gifts whose outlines have 500 points each, the
// pictures named "cadeau-0.png" to "cadeau-9.png" (9 × 7, each shared by twelve gifts of several
// widths), no stickers. Smooth outlines go round the picture as
// a cut does; jagged ones are points thrown anywhere in the frame (a crafted file, another program's).
// Long texts: the list's and every gift's texts at their longest.
enum class Outlines { smooth, jagged };
WishList outlinedList(Outlines outlines, bool longTexts);
