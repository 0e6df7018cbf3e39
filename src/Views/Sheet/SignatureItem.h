#pragma once

#include "Drawing/Signature.h"
#include "Drawing/KeptLook.h"

#include <QColor>
#include <QGraphicsObject>
#include <QString>

// The child's signature near the bottom right of the sheet.
class SignatureItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit SignatureItem(QGraphicsItem *parent = nullptr);

    void setText(const QString &signature);
    void setSheetScale(double s);
    void setInk(const QColor &ink);
    // While on, a new sheet scale shows the look kept at the last one, stretched (a corner resize).
    void setStretching(bool on);

    QString text() const { return m_text; }
    const Signature::Layout &layout() const { return m_layout; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void relayout();

    QString m_text;
    double m_s = 0;
    QColor m_ink;
    Signature::Layout m_layout;
    QRectF m_bounds;
    KeptLook m_look;
};
