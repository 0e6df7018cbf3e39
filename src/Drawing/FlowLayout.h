#pragma once

#include <QRectF>
#include <QSizeF>
#include <limits>
#include <vector>

// Flows items of given ideal sizes into lines, each line centred on its own; right-to-left fills
// each line from the right. Items are never cut: one wider than the lines sits alone on its own,
// centred, overhanging both sides; the flow itself is never wider than the lines.
struct FlowLayout {
    double spacing = 0;     // between neighbours of a line
    double lineSpacing = 0; // between lines
    bool rightToLeft = false;

    struct Row {
        std::vector<int> indices; // in placing order
        double width = 0;         // the items and the spacing between them
        double height = 0;        // the tallest item
        bool operator==(const Row &) const = default;
    };

    // Greedy lines: a line closes only when the next item would make it strictly wider than maxWidth.
    std::vector<Row> arrange(double maxWidth, const std::vector<QSizeF> &sizes) const;

    // The size the flow takes when offered proposedWidth (infinity: no limit).
    QSizeF sizeThatFits(double proposedWidth, const std::vector<QSizeF> &sizes) const;

    // Each item's frame inside bounds, in the order of sizes; each item vertically centred in its line.
    std::vector<QRectF> place(const QRectF &bounds, const std::vector<QSizeF> &sizes) const;

    static constexpr double unlimited = std::numeric_limits<double>::infinity();
};
