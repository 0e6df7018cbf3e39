#pragma once

#include "Drawing/SheetHeader.h"

#include <QColor>
#include <QGraphicsObject>
#include <QString>

// The sheet's title, greeting and message, from the sheet's top-left corner, letters at rest.
class HeaderItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit HeaderItem(QGraphicsItem *parent = nullptr);

    // The texts and the sheet scale; the layout is made again only when one of them changes.
    void setTexts(const QString &title, const QString &greeting, const QString &message);
    void setSheetScale(double s);
    void setInk(const QColor &ink);

    QString title() const { return m_title; }
    QString greeting() const { return m_greeting; }
    QString message() const { return m_message; }
    const SheetHeader::Layout &layout() const { return m_layout; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void relayout();

    QString m_title;
    QString m_greeting;
    QString m_message;
    double m_s = 0;
    QColor m_ink;
    SheetHeader::Layout m_layout;
    QRectF m_bounds;
};
