#pragma once

#include <QBrush>
#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QSize>

#include <memory>
#include <vector>

// A paint device that draws nothing and writes down every fill, stroke and picture it is asked
// for, with the pen, brush, opacity and blend mode in force.
struct PaintOp {
    enum Kind { Fill, Stroke, Picture };
    Kind kind = Fill;
    QColor color;             // the brush's colour for fills, the pen's for strokes
    Qt::BrushStyle style = Qt::NoBrush;
    double width = 0;         // pen width of a stroke
    QRectF bounds;            // in the painter's coordinates at the time
    int subpaths = 0;
    double opacity = 1;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
};

class RecordingEngine;

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size = QSize(600, 848));
    ~RecordingDevice() override;

    QPaintEngine *paintEngine() const override;
    const std::vector<PaintOp> &ops() const;
    std::vector<PaintOp> ofKind(PaintOp::Kind kind) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size_;
    std::unique_ptr<RecordingEngine> engine_;
};
