#pragma once

#include "Model/WishList.h"
#include "Support/Theme.h"

#include <QString>

// What each paper style looks like: the sheet's fill, the back of the paper, the ink written on
// it, its shown name and the strength of its grain.
namespace PaperLook {

ThemeColor baseColor(PaperStyle style);
ThemeColor backColor(PaperStyle style);
ThemeColor ink(PaperStyle style);
// The French name through the string table.
QString label(PaperStyle style);
double grainOpacity(PaperStyle style);

} // namespace PaperLook
