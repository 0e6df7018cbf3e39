#pragma once

#include <QRect>
#include <ostream>

// Rectangles in test messages as (x, y, width × height).
inline std::ostream &operator<<(std::ostream &out, const QRect &r)
{
    return out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " × " << r.height() << ")";
}
