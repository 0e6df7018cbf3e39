#pragma once

#include <QWidget>

// The application's one sheet window: frameless and see-through, the paper draws itself.
class SheetWindow final : public QWidget {
    Q_OBJECT

public:
    explicit SheetWindow(QWidget *parent = nullptr);
};
