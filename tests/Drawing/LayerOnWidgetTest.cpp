// A layer painted by a widget placed inside its window: the painter is redirected into the
// window's pixels, and what shows is the widget's own place there.
#include "Drawing/Layer.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct LayerWidget : QWidget {
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF all(rect());
        Layer::paint(painter, all, 1, Layer::Shadow{Qt::black, 2, QPointF(0, 1)},
                     [&](QPainter &p) { p.fillRect(all, Qt::blue); });
    }
};

TEST(Layer, PaintsInAWidgetAwayFromItsWindowsCorner)
{
    for (const QPoint place : {QPoint(0, 0), QPoint(100, 60), QPoint(230, 150)}) {
        QWidget window;
        window.resize(300, 220);
        auto *widget = new LayerWidget;
        widget->setParent(&window);
        widget->setGeometry(QRect(place, QSize(60, 50)));
        const QImage image = window.grab().toImage();
        const double ratio = image.devicePixelRatio();
        const QPoint middle = (place + QPoint(30, 25)) * ratio;
        EXPECT_EQ(image.pixelColor(middle), QColor(Qt::blue)) << place.x();
    }
}

} // namespace
