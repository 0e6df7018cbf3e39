#pragma once

#include <QRect>

#include <functional>
#include <optional>

// What the tool bar asks of the application, filled in by the shell; the views never hold the
// shell itself.
struct SheetActions {
    std::function<void()> paste;
    std::function<void()> openImages;
    // The anchor, in global coordinates, for the share picker; none lets the picker place itself.
    std::function<void(std::optional<QRect> anchor)> share;
    std::function<void()> savePNG;
    std::function<void()> savePDF;
    std::function<void()> copyImage;
    std::function<void()> printList;
    std::function<void()> hide;
    std::function<void()> newList;
};
