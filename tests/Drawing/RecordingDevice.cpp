/*
 * Turns painter calls into a list of PaintOp records instead of pixels. RecordingDevice hands
 * QPainter its engine; the painter passes changed state to updateState, which keeps pen, brush,
 * opacity and mode, and then sends the shapes. Polygons and rectangles become paths and go through
 * drawPath, so one place decides between fill and stroke. A record takes the state held at that
 * moment, and the list keeps growing for the life of the device, since begin does not clear it.
 */
#include "RecordingDevice.h"

#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>

class RecordingEngine final : public QPaintEngine {
public:
    // Claiming all features, transforms among them, keeps QPainter from applying or emulating them
    // first, so shapes arrive in the painter's own coordinates.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::vector<PaintOp> ops;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the flagged parts of the state are valid news; the rest keep their value from an
        // earlier call.
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            pen_ = state.pen();
        if (dirty & DirtyBrush)
            brush_ = state.brush();
        if (dirty & DirtyOpacity)
            opacity_ = state.opacity();
        if (dirty & DirtyCompositionMode)
            mode_ = state.compositionMode();
    }

    void drawPath(const QPainterPath &path) override
    {
        // A path with both brush and pen gives two records, the fill before the stroke. Both carry
        // the bounds of the bare path, without the pen's width.
        const int subpaths = int(path.toSubpathPolygons().size());
        if (brush_.style() != Qt::NoBrush)
            record(PaintOp::Fill, brush_.color(), brush_.style(), 0, path.boundingRect(), subpaths);
        if (pen_.style() != Qt::NoPen)
            record(PaintOp::Stroke, pen_.color(), pen_.brush().style(), pen_.widthF(), path.boundingRect(), subpaths);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        drawPath(path);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        // One call makes one path: three rectangles give a single fill with three subpaths, not
        // three fills.
        QPainterPath path;
        for (int i = 0; i < count; ++i)
            path.addRect(rects[i]);
        drawPath(path);
    }

    void drawPixmap(const QRectF &target, const QPixmap &, const QRectF &) override
    {
        record(PaintOp::Picture, QColor(), Qt::NoBrush, 0, target, 1);
    }

    void drawImage(const QRectF &target, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        record(PaintOp::Picture, QColor(), Qt::NoBrush, 0, target, 1);
    }

private:
    void record(PaintOp::Kind kind, const QColor &color, Qt::BrushStyle style, double width, const QRectF &bounds,
                int subpaths)
    {
        ops.push_back({kind, color, style, width, bounds, subpaths, opacity_, mode_});
    }

    QPen pen_;
    QBrush brush_;
    double opacity_ = 1;
    QPainter::CompositionMode mode_ = QPainter::CompositionMode_SourceOver;
};

RecordingDevice::RecordingDevice(QSize size) : size_(size), engine_(std::make_unique<RecordingEngine>()) {}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine *RecordingDevice::paintEngine() const
{
    return engine_.get();
}

const std::vector<PaintOp> &RecordingDevice::ops() const
{
    return engine_->ops;
}

std::vector<PaintOp> RecordingDevice::ofKind(PaintOp::Kind kind) const
{
    std::vector<PaintOp> picked;
    std::copy_if(engine_->ops.begin(), engine_->ops.end(), std::back_inserter(picked),
                 [kind](const PaintOp &op) { return op.kind == kind; });
    return picked;
}

int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // 25.4 mm per inch at 96 dpi, multiplied before dividing to stay in integers: 600 gives
        // 152400 / 960 = 158.
        return size_.width() * 254 / 960;
    case PdmHeightMM:
        return size_.height() * 254 / 960;
    case PdmNumColors:
        return 0;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt divides this metric by the same scale, so the ratio reads as 1.
        return int(devicePixelRatioFScale());
    }
    return 0;
}
