#pragma once

#include "Model/WishList.h"

#include <QGraphicsObject>
#include <QImage>
#include <QMarginsF>
#include <QPixmap>
#include <QSizeF>
#include <optional>

class QThreadPool;

// The sheet of paper under everything else, drawn from (0, 0) over its two shadows, which keep their
// point sizes at every scale. The drawing is kept as a pixmap per size, style and pixel ratio, so
// frames that do not change the paper only copy it. Hits follow the paper's outline.
class PaperItem final : public QGraphicsObject {
    Q_OBJECT
public:
    explicit PaperItem(QGraphicsItem *parent = nullptr);

    PaperStyle style() const { return m_style; }
    // The style at once.
    void setStyle(PaperStyle style);
    // The style drawn over the one shown now, which stays beneath until setMix(1).
    void fadeTo(PaperStyle style);
    // How much of the new style covers the previous one, 0…1; 1 lets the previous one go.
    void setMix(double mix);
    double mix() const { return m_mix; }
    std::optional<PaperStyle> previousStyle() const { return m_previous; }
    QSizeF size() const { return m_size; }
    // Sizes that are empty or not finite draw nothing.
    void setSize(QSizeF size);
    double fold() const { return m_fold; }
    void setFold(double fold);
    // While on, a new size shows the paper drawn at the last one, stretched (a corner resize); off,
    // the paper is drawn afresh at its size.
    void setStretching(bool on);
    // The picture of that style at this size and fold for pixel ratio, painted on pool: the first
    // paint that still wants it takes it instead of painting it on the GUI thread.
    void paintAhead(PaperStyle style, double ratio, QThreadPool &pool);

    // What the shadows add around the paper, in points.
    static QMarginsF shadowReach();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // A picture painted off the GUI thread, and what it was painted for.
    struct Ahead {
        PaperStyle style;
        QSizeF size;
        double fold;
        double ratio;
        QImage image; // null while it is painted
        bool isFor(const Ahead &other) const
        {
            return style == other.style && size == other.size && fold == other.fold && ratio == other.ratio;
        }
    };

    const QPixmap &picture(PaperStyle style, QPixmap &cache, double ratio);
    bool takeAhead(PaperStyle style, double ratio, QPixmap &cache);
    void dropAheadUnlike(PaperStyle style);
    void resized();
    void paintStretched(QPainter &painter, const QPixmap &kept) const;

    PaperStyle m_style = PaperStyle::seyes;
    QSizeF m_size;
    double m_fold = 0;
    QPainterPath m_shape;
    QPixmap m_cache; // null when the style or fold changed since it was drawn
    QSizeF m_cacheSize; // the paper size m_cache was drawn at
    bool m_stretching = false;
    std::optional<PaperStyle> m_previous;
    QPixmap m_previousCache;
    double m_mix = 1;
    std::optional<Ahead> m_ahead;
};
