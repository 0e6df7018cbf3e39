#pragma once

#include <QRect>

#include <functional>
#include <optional>

class QAction;

// The shell's commands the tool bar shows, filled in by the shell; the views never hold the shell
// itself. A tool takes its tooltip and check mark from its action and triggers it; a null action is
// a tool that does nothing.
struct SheetActions {
    QAction *paste = nullptr;
    QAction *openImages = nullptr;
    QAction *savePNG = nullptr;
    QAction *savePDF = nullptr;
    QAction *copyImage = nullptr;
    QAction *printList = nullptr;
    QAction *hide = nullptr;
    QAction *newList = nullptr;
    QAction *pinned = nullptr; // checkable
    QAction *magic = nullptr;  // checkable; its tooltip follows its state
    QAction *share = nullptr;  // the share tool's tooltip
    // The share, anchored in global coordinates (none lets the picker place itself).
    std::function<void(std::optional<QRect> anchor)> shareFrom;
    // The wand tool's own click: it flips the switch and speaks both ways.
    std::function<void()> flipWand;
};
