#pragma once

#include "Drawing/EmptyHint.h"
#include "Drawing/KeptLook.h"

#include <QColor>
#include <QGraphicsObject>

// The hint on a sheet without gifts or stickers.
class EmptyHintItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit EmptyHintItem(QGraphicsItem *parent = nullptr);

    void setSheetScale(double s);
    void setInk(const QColor &ink);
    // While on, a new sheet scale shows the look kept at the last one, stretched (a corner resize).
    void setStretching(bool on);

    const EmptyHint::Layout &layout() const { return m_layout; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    double m_s = 0;
    QColor m_ink;
    EmptyHint::Layout m_layout;
    QRectF m_bounds;
    KeptLook m_look;
};
