#pragma once

#include <QWidget>

// The application's one sheet window: frameless and see-through, the paper draws itself.
class SheetWindow final : public QWidget {
    Q_OBJECT

public:
    // Name of the bool property of a view that moves its window on a mouse press; set on the window
    // itself, the window is movable by its background.
    static constexpr const char *movesWindowProperty = "hollyquillDeplaceLaFenetre";

    explicit SheetWindow(QWidget *parent = nullptr);
};
