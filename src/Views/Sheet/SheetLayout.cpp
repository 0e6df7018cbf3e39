/*
 * Fits the page into the window content and maps points between the two.
 */
#include "Views/Sheet/SheetLayout.h"

#include "Model/Sheet.h"

#include <algorithm>

namespace SheetLayout {

static_assert(aspect == Sheet::height / Sheet::width);

QPointF Placement::toPage(QPointF contentPoint) const
{
    return (contentPoint - rect.topLeft()) / scale;
}

QPointF Placement::fromPage(QPointF pagePoint) const
{
    return rect.topLeft() + pagePoint * scale;
}

double sheetWidth(double width, double height)
{
    // The tighter of height and width wins: 1000 × 800 gives min(728 / 1.4133, 944), about 515,
    // while 100 × 100 falls back to 120.
    return std::max(minimumWidth, std::min((height - top - bottom) / aspect, width - sides));
}

Placement rect(QSizeF content)
{
    const double w = sheetWidth(content.width(), content.height());
    return {QRectF((content.width() - w) / 2, top, w, aspect * w), w / Sheet::width};
}

} // namespace SheetLayout
