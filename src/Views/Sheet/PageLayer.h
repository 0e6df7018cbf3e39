#pragma once

#include <QGraphicsObject>
#include <QSizeF>

// A layer as large as the page that draws nothing itself; it can clip its children to the page.
class PageLayer final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit PageLayer(bool clipsChildren, QGraphicsItem *parent = nullptr);

    void setSize(QSizeF size);
    QSizeF size() const { return m_size; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QSizeF m_size{0, 0};
};
