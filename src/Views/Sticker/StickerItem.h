#pragma once

#include "Model/AnimationSpec.h"
#include "Model/WishList.h"

#include <QGraphicsObject>

struct SheetContext;

// A sticker on the page, kept by the scene under its id and updated in place on every publication.
class StickerItem : public QGraphicsObject {
    Q_OBJECT
public:
    StickerItem(SheetContext &context, const QUuid &id, QGraphicsItem *parent = nullptr);
    ~StickerItem() override;

    const QUuid &id() const { return m_id; }
    const Sticker &sticker() const { return m_sticker; }

    // The sticker as the store publishes it, at the sheet scale s, changed along that animation.
    void show(const Sticker &sticker, double s, const AnimationSpec &animation);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    SheetContext &m_context;

private:
    QUuid m_id;
    Sticker m_sticker;
    double m_s = 1;
    QRectF m_bounds;
};
