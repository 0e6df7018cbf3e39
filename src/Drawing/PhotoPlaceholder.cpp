#include "Drawing/PhotoPlaceholder.h"

#include "Platform/SymbolBook.h"

namespace PhotoPlaceholder {

QPainterPath path(QPointF centre, double size)
{
    // The "photo" symbol at that font size, its em square centred on the point.
    return SymbolBook::shared().path(QStringLiteral("photo"), size).translated(centre);
}

} // namespace PhotoPlaceholder
