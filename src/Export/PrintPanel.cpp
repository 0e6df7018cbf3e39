/*
 * Shows Qt's print dialog over the window looked up anew at each call, and computes where a
 * picture lands in an area without distortion.
 */
#include "Export/PrintPanel.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

DialogPrintPanel::DialogPrintPanel(std::function<QWidget *()> window)
    : window_(std::move(window))
{
}

bool DialogPrintPanel::exec(QPrinter &printer)
{
    QWidget *window = window_ ? window_() : nullptr;
    if (window) {
        window->raise();
        window->activateWindow();
    }
    QPrintDialog dialog(&printer, window);
    return dialog.exec() == QDialog::Accepted;
}

namespace PrintLayout {

QRectF fitCentered(QSizeF picture, const QRectF &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRectF(area.center(), QSizeF(0, 0));
    // The smaller ratio wins so neither side overflows: 200 × 100 in a 100 × 100 area gives k =
    // min(0.5, 1) = 0.5, hence 100 × 50.
    const double k = std::min(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF size = picture * k;
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace PrintLayout
