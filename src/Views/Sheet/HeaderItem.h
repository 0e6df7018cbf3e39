#pragma once

#include "Drawing/SheetHeader.h"
#include "Drawing/TitlePainter.h"
#include "Views/Motion/AnimatedValue.h"
#include "Views/Motion/Animator.h"
#include "Drawing/KeptLook.h"

#include <QColor>
#include <QGraphicsObject>
#include <QString>

#include <vector>

class FrameClock;

// The sheet's title, greeting and message, from the sheet's top-left corner. Until the sheet has
// appeared the letters are tiny and clear and the greeting block is hidden; appearing pops the
// letters in reading order and then fades the block in. It starts appeared, at rest.
class HeaderItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit HeaderItem(FrameClock &clock, QGraphicsItem *parent = nullptr);

    // The texts and the sheet scale; the layout is made again only when one of them changes.
    void setTexts(const QString &title, const QString &greeting, const QString &message);
    void setSheetScale(double s);
    void setInk(const QColor &ink);
    // Pops the letters in (or shrinks them away) and fades the block, or sets both at once.
    void setAppeared(bool appeared, bool animated = true);
    // While on, a new sheet scale shows the look kept at the last one, stretched (a corner resize).
    void setStretching(bool on);

    QString title() const { return m_title; }
    QString greeting() const { return m_greeting; }
    QString message() const { return m_message; }
    const SheetHeader::Layout &layout() const { return m_layout; }
    bool hasAppeared() const { return m_appeared; }
    // What is shown now: a letter's pop-in by its id, and the greeting block's opacity.
    TitlePainter::LetterPose letterPose(int letterId) const;
    double blockOpacity() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void relayout();
    void matchLetters();

    QString m_title;
    QString m_greeting;
    QString m_message;
    double m_s = 0;
    QColor m_ink;
    SheetHeader::Layout m_layout;
    QRectF m_bounds;

    bool m_appeared = true;
    Animator m_animator;
    std::vector<AnimatedValue> m_letters; // by letter id: 0 shrunk and clear, 1 in place
    AnimatedValue m_block{1};
    KeptLook m_look;
};
