#pragma once

#include <QRect>

#include <functional>
#include <optional>

class QAction;

// The shell's commands the tool bar reaches, filled in by the shell; the views never hold the shell
// itself. A tool without words of its own shows its action's tooltip (a switch its check mark too);
// the pin, the hide tool and the entries of the scissors and download menus trigger their actions.
// A null action is a command that does nothing.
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
