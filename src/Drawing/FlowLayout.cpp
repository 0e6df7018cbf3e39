/*
 * Breaks items into centred lines. Both sizeThatFits and place get their lines from arrange, so
 * measuring and placing agree: bounds as wide as the size returned give the same lines as the
 * width proposed. Nothing is stored between calls.
 */
#include "Drawing/FlowLayout.h"

#include <algorithm>

std::vector<FlowLayout::Row> FlowLayout::arrange(double maxWidth, const std::vector<QSizeF> &sizes) const
{
    std::vector<Row> rows;
    Row row;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const double w = sizes[k].width();
        const double h = sizes[k].height();
        const double candidate = row.indices.empty() ? w : row.width + spacing + w;
        // With a width of 100 and spacing 10, items of 40 and 50 fill a line exactly and stay
        // together; a following 30 opens the next. An empty line takes its first item whatever the
        // width.
        if (candidate > maxWidth && !row.indices.empty()) {
            rows.push_back(row);
            row = Row();
        }
        row.width = row.indices.empty() ? w : row.width + spacing + w;
        row.height = std::max(row.height, h);
        row.indices.push_back(int(k));
    }
    if (!row.indices.empty())
        rows.push_back(row);
    return rows;
}

QSizeF FlowLayout::sizeThatFits(double proposedWidth, const std::vector<QSizeF> &sizes) const
{
    const std::vector<Row> rows = arrange(proposedWidth, sizes);
    if (rows.empty())
        return {0, 0};
    double widest = 0;
    // The empty case has returned by now, so this unsigned subtraction cannot wrap.
    double height = lineSpacing * double(rows.size() - 1);
    for (const Row &row : rows) {
        widest = std::max(widest, row.width);
        height += row.height;
    }
    return {std::min(proposedWidth, widest), height};
}

std::vector<QRectF> FlowLayout::place(const QRectF &bounds, const std::vector<QSizeF> &sizes) const
{
    std::vector<QRectF> frames(sizes.size());
    double y = bounds.top();
    for (const Row &row : arrange(bounds.width(), sizes)) {
        // Negative for an item wider than the bounds: 140 in 100 gives −20, an equal overhang on
        // both sides.
        const double offset = (bounds.width() - row.width) / 2;
        double x = rightToLeft ? bounds.right() - offset : bounds.left() + offset;
        for (const int index : row.indices) {
            const QSizeF size = sizes[std::size_t(index)];
            if (rightToLeft)
                x -= size.width();
            frames[std::size_t(index)] = QRectF(QPointF(x, y + (row.height - size.height()) / 2), size);
            x = rightToLeft ? x - spacing : x + size.width() + spacing;
        }
        y += row.height + lineSpacing;
    }
    return frames;
}
