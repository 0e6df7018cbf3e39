#pragma once

#include <QRectF>
#include <QSizeF>

#include <functional>

class QPrinter;
class QWidget;

// The print panel: the user picks the printer and its settings for the printer given.
class PrintPanel {
public:
    virtual ~PrintPanel() = default;
    // True when the user asked to print.
    virtual bool exec(QPrinter &printer) = 0;
};

// QPrintDialog, modal over the window of the moment.
class DialogPrintPanel final : public PrintPanel {
public:
    explicit DialogPrintPanel(std::function<QWidget *()> window = {});
    bool exec(QPrinter &printer) override;

private:
    std::function<QWidget *()> window_;
};

namespace PrintLayout {

// Where a picture of that size goes in area: as large as fits both ways, proportions kept, centred.
QRectF fitCentered(QSizeF picture, const QRectF &area);

} // namespace PrintLayout
