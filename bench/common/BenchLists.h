#pragma once

#include "Model/WishList.h"

// A list as large as a busy sheet: gifts with 80-point cut polygons and stickers, always the same.
WishList benchList(int gifts = 100, int stickers = 30);

// The largest list a list file may hold: as many gifts and stickers as allowed, every cut polygon and
// every text at its longest, the gifts' pictures named "cadeau-0.png" to "cadeau-9.png".
WishList largestAllowedList();
