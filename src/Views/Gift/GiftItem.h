#pragma once

#include "Model/AnimationSpec.h"
#include "Model/WishList.h"

#include <QGraphicsObject>
#include <QImage>

struct SheetContext;

// A gift on the page, kept by the scene under its id and updated in place on every publication.
class GiftItem : public QGraphicsObject {
    Q_OBJECT
public:
    GiftItem(SheetContext &context, const QUuid &id, QGraphicsItem *parent = nullptr);
    ~GiftItem() override;

    const QUuid &id() const { return m_id; }
    const WishItem &item() const { return m_item; }

    // The gift as the store publishes it, at the sheet scale s, changed along that animation.
    void show(const WishItem &item, double s, const AnimationSpec &animation);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    SheetContext &m_context;

private:
    QUuid m_id;
    WishItem m_item;
    double m_s = 1;
    QImage m_picture;
    QRectF m_bounds;
};
