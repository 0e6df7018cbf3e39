#pragma once

#include "Model/WishList.h"

// A list as large as a busy sheet: gifts with 80-point cut polygons and stickers, always the same.
WishList benchList(int gifts = 100, int stickers = 30);
