#pragma once

#include "Drawing/StatusBubble.h"
#include "Views/Motion/Timeline.h"

#include <QGraphicsObject>
#include <QString>
#include <optional>

class FrameClock;

// One status card with its top-left corner at the item's origin. A card with a spinner takes
// frames of the clock while it is shown. Takes no hits, unless it is made closable: it then shows a small
// cross and says clicked() when a click ends on it.
class StatusBubbleItem final : public QGraphicsObject {
    Q_OBJECT
public:
    StatusBubbleItem(const QString &text, bool showsSpinner, FrameClock &clock, QGraphicsItem *parent = nullptr);
    ~StatusBubbleItem() override;

    QString text() const { return m_text; }
    bool showsSpinner() const { return m_spinner.has_value(); }
    void setClosable();
    bool isClosable() const { return m_closable; }
    QSizeF size() const { return m_layout.size; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void clicked();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QString m_text;
    bool m_closable = false;
    StatusBubble::Layout m_layout;
    QRectF m_bounds;
    class SpinnerItem;
    void spinnerFrame();

    std::optional<Timeline> m_spinner;
    SpinnerItem *m_spinnerItem = nullptr; // a child
    int m_spoke = 0;                      // the lead spoke it shows
};
