#pragma once

// The fixed z-values of the sheet's layers. On the page: paper, content, corner, drop highlight,
// bubbles. Inside the content layer: the drag surface, header and hint, then the pieces (gifts, then
// stickers, kept in list order among themselves by their stacking), the signature and the snow; a
// piece being dragged rises to `dragged`, over the signature and the snow but still inside the page.
namespace SheetStacking {

inline constexpr double paper = 0;
inline constexpr double content = 1;
inline constexpr double corner = 2;
inline constexpr double highlight = 3;
inline constexpr double bubbles = 4;

inline constexpr double dragSurface = -1;
inline constexpr double header = 0;
inline constexpr double hint = 0;
inline constexpr double pieces = 1;
inline constexpr double signature = 2;
inline constexpr double snow = 3;
inline constexpr double dragged = 10;

} // namespace SheetStacking
