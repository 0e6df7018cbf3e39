/*
 * Lets GoogleTest show strings, rectangles, sizes and flow rows as text in failed assertions; it
 * finds a PrintTo overload in the namespace of the printed type, which for Qt's types is normally
 * the global one.
 */
#pragma once

#include "Drawing/FlowLayout.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <ostream>

// Readable failures for the title's tests. Internal linkage: other test files may print these too.

[[maybe_unused]] static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

[[maybe_unused]] static void PrintTo(const QRectF &r, std::ostream *out)
{
    *out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

[[maybe_unused]] static void PrintTo(const QSizeF &size, std::ostream *out)
{
    *out << size.width() << " x " << size.height();
}

// Indices 0 and 1 with width 80 and height 20 print as {0 1 w 80 h 20}.
[[maybe_unused]] static void PrintTo(const FlowLayout::Row &row, std::ostream *out)
{
    *out << "{";
    for (const int index : row.indices)
        *out << index << " ";
    *out << "w " << row.width << " h " << row.height << "}";
}
