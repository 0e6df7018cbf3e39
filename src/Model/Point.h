#pragma once

// A position or vector in page points with exact equality (QPointF compares fuzzily).
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point &) const = default;
};
