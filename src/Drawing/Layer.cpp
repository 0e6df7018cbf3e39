/*
 * Composes content offscreen and puts it down with its shadow. Layer::paint runs the steps in
 * order: drawable turns away what cannot show, place finds the device pixels needed, render draws
 * the content there and derives the shadow from its alpha, and put lays the shadow and then the
 * content on the painter. Positions from place onwards are device pixels, not the painter's
 * points. The blur works on floats, in two buffers that the row and column passes fill in turn.
 */
#include "Drawing/Layer.h"

#include "Drawing/LayerSteps.h"
#include "Drawing/PainterKit.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Layer {

QRectF visibleDeviceRect(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    // Without a device nothing can be seen: the empty rectangle makes callers skip the drawing.
    if (!device)
        return {};
    QRectF visible(0, 0, device->width(), device->height());
    // Images and pixmaps measure in pixels; other devices in logical units, and a widget's painter
    // may be redirected into its window's pixels at the widget's place: the device transform
    // without the world transform takes its own rectangle there.
    const int type = device->devType();
    if (type != QInternal::Image && type != QInternal::Pixmap) {
        bool invertible = false;
        // Undoing the world transform leaves what the device itself adds: a scale for dense
        // screens, an offset for a redirected widget.
        const QTransform base = painter.worldTransform().inverted(&invertible) * painter.deviceTransform();
        visible = invertible ? base.mapRect(visible)
                             : QRectF(0, 0, visible.width() * device->devicePixelRatio(),
                                      visible.height() * device->devicePixelRatio());
    }
    // The clip is given in the painter's coordinates, so it is mapped to device pixels first; a
    // turned clip yields its bounding box, which may be larger than the clip.
    if (painter.hasClipping())
        visible &= painter.deviceTransform().mapRect(painter.clipBoundingRect());
    return visible;
}

namespace {

// A box of 2 whole + 1 taps plus one more on each side at weight part, normalised.
struct Box {
    int whole = 0;
    // From 0 up to but not including 1; it lets the box's width vary smoothly instead of jumping
    // by two pixels.
    float part = 0;
    float norm = 1;
};

// Box filter along each row, zeros beyond the ends.
void rowPass(const std::vector<float> &src, std::vector<float> &dst, int w, int h, const Box &box,
             std::vector<float> &line)
{
    // The outermost tap lies whole + 1 away, so this padding lets the first and last pixels read
    // zeros without bounds checks.
    const int pad = box.whole + 1;
    // The margins are zeroed once for all rows, as each row overwrites the middle alone.
    line.assign(std::size_t(w + 2 * pad), 0.0f);
    float *padded = line.data() + pad;
    for (int y = 0; y < h; ++y) {
        const float *in = src.data() + std::ptrdiff_t(y) * w;
        float *out = dst.data() + std::ptrdiff_t(y) * w;
        std::copy(in, in + w, padded);
        float sum = 0;
        for (int i = -box.whole; i <= box.whole; ++i)
            sum += padded[i];
        for (int x = 0; x < w; ++x) {
            out[x] = (sum + box.part * (padded[x - box.whole - 1] + padded[x + box.whole + 1])) * box.norm;
            // Slides the window by one pixel, so the cost does not grow with the radius. With
            // whole = 2 the sum covers -2 to 2 at x = 0; adding 3 and dropping -2 makes it -1 to
            // 3.
            sum += padded[x + box.whole + 1] - padded[x - box.whole];
        }
    }
}

// Box filter down each column, row by row with one running sum per column (contiguous memory).
void columnPass(const std::vector<float> &src, std::vector<float> &dst, int w, int h, const Box &box,
                std::vector<float> &sums, const std::vector<float> &zeros)
{
    // Rows outside the image read as a shared row of zeros, which must hold at least w values.
    auto row = [&](int y) { return (y < 0 || y >= h) ? zeros.data() : src.data() + std::ptrdiff_t(y) * w; };
    sums.assign(std::size_t(w), 0.0f);
    float *sum = sums.data();
    // Primes the sums with the window around row 0; the rows above the image add nothing.
    for (int y = -box.whole; y <= box.whole; ++y) {
        const float *r = row(y);
        for (int x = 0; x < w; ++x)
            sum[x] += r[x];
    }
    for (int y = 0; y < h; ++y) {
        const float *above = row(y - box.whole - 1);
        const float *below = row(y + box.whole + 1);
        const float *leaving = row(y - box.whole);
        float *out = dst.data() + std::ptrdiff_t(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = (sum[x] + box.part * (above[x] + below[x])) * box.norm;
        // Done after the row is written, since the sums must still be centred on y while it is
        // computed.
        for (int x = 0; x < w; ++x)
            sum[x] += below[x] - leaving[x];
    }
}

// The three box passes as one kernel, for small blurs: two direct passes instead of six.
std::vector<float> tripleBox(const Box &box)
{
    std::vector<float> one(std::size_t(2 * box.whole + 3), box.norm);
    // The two outer taps carry the fractional weight; together the taps of one box add up to 1,
    // and so do those of the finished kernel.
    one.front() = one.back() = box.part * box.norm;
    std::vector<float> kernel{1.0f};
    for (int pass = 0; pass < 3; ++pass) {
        // Convolving adds the lengths less one, so the kernel ends with 6 whole + 7 taps: 7 for
        // whole = 0, 13 for whole = 1. The count is odd, which gives convolve a middle tap.
        std::vector<float> next(kernel.size() + one.size() - 1, 0.0f);
        for (std::size_t i = 0; i < kernel.size(); ++i)
            for (std::size_t j = 0; j < one.size(); ++j)
                next[i + j] += kernel[i] * one[j];
        kernel = std::move(next);
    }
    return kernel;
}

// Direct convolution along rows then columns with a centred kernel, zeros beyond the edges.
void convolve(std::vector<float> &a, std::vector<float> &b, int w, int h, const std::vector<float> &kernel,
              const std::vector<float> &zeros)
{
    // Tap number half falls on the pixel itself. The kernel is symmetric, so it needs no
    // reversing.
    const int half = int(kernel.size() / 2);
    std::vector<float> line(std::size_t(w + 2 * half), 0.0f);
    for (int y = 0; y < h; ++y) {
        const float *in = a.data() + std::ptrdiff_t(y) * w;
        float *__restrict out = b.data() + std::ptrdiff_t(y) * w;
        std::copy(in, in + w, line.begin() + half);
        for (int x = 0; x < w; ++x)
            out[x] = 0;
        // One tap at a time over the whole row keeps the inner loop on contiguous memory; out must
        // be cleared beforehand because it accumulates.
        for (int k = 0; k < int(kernel.size()); ++k) {
            const float weight = kernel[std::size_t(k)];
            const float *__restrict shifted = line.data() + k;
            for (int x = 0; x < w; ++x)
                out[x] += weight * shifted[x];
        }
    }
    // The second direction reads b and writes back into a, where the caller expects the result.
    for (int y = 0; y < h; ++y) {
        float *__restrict out = a.data() + std::ptrdiff_t(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = 0;
        for (int k = 0; k < int(kernel.size()); ++k) {
            const int from = y + k - half;
            const float *__restrict in = (from < 0 || from >= h) ? zeros.data() : b.data() + std::ptrdiff_t(from) * w;
            const float weight = kernel[std::size_t(k)];
            for (int x = 0; x < w; ++x)
                out[x] += weight * in[x];
        }
    }
}

QImage renderContent(QPainter &painter, const QRect &area, const Content &content)
{
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    // An image that is empty or cannot be allocated comes back null; render and put both test for
    // it.
    if (layer.isNull())
        return layer;
    layer.fill(Qt::transparent);
    // The content's fonts are sized for the painter's device: the layer claims the same resolution.
    if (const QPaintDevice *device = painter.device()) {
        // Dots per inch become dots per metre: 96 / 0.0254 rounds to 3780.
        layer.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        layer.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    }
    QPainter inner(&layer);
    inner.setRenderHints(painter.renderHints());
    // Content draws with its usual coordinates; the shift brings the area's top-left device pixel
    // to the layer's (0, 0).
    inner.setWorldTransform(painter.deviceTransform() * QTransform::fromTranslate(-area.x(), -area.y()));
    content(inner);
    return layer;
}

// Takes the layer's alpha, blurs it and colours it. The result has the layer's size, so the blur
// can spread only into the margin that place has left around the content.
QImage shadowOf(const QImage &layer, const Layer::Shadow &shadow, double sigma)
{
    const int w = layer.width();
    const int h = layer.height();
    QImage alpha(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        std::uint8_t *dst = alpha.scanLine(y);
        for (int x = 0; x < w; ++x)
            dst[x] = static_cast<std::uint8_t>(qAlpha(src[x]));
    }
    blurAlpha(alpha, sigma);
    // The shadow's colour at each of the 256 alphas, premultiplied.
    std::array<QRgb, 256> tint{};
    // Premultiplied to match the format of the tinted image, which the table's values are written
    // into unchanged.
    const QRgb colour = qPremultiply(shadow.color.rgba());
    // Adding 127 before dividing by 255 rounds to the nearest: a shadow alpha of 61 at a coverage
    // of 128 gives 31, where plain division would give 30.
    for (int a = 0; a < 256; ++a)
        tint[std::size_t(a)] = qRgba((qRed(colour) * a + 127) / 255, (qGreen(colour) * a + 127) / 255,
                                     (qBlue(colour) * a + 127) / 255, (qAlpha(colour) * a + 127) / 255);
    QImage tinted(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *src = alpha.constScanLine(y);
        auto *dst = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < w; ++x)
            dst[x] = tint[src[x]];
    }
    return tinted;
}

} // namespace

void drawAtDevice(QPainter &painter, const QImage &image, QPointF devicePosition, double opacity)
{
    // The part of the device transform that is not the world transform. Its inverse in the new
    // world transform cancels it, leaving a plain move in device pixels.
    const QTransform toDevice = painter.worldTransform().inverted() * painter.deviceTransform();
    PainterKit::Saved saved(painter);
    painter.setWorldTransform(QTransform::fromTranslate(devicePosition.x(), devicePosition.y()) *
                              toDevice.inverted());
    painter.setOpacity(painter.opacity() * opacity);
    // Whole pixels need no filtering, and Qt's filtered path is several times slower.
    const bool whole = devicePosition == QPointF(devicePosition.toPoint());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
    painter.drawImage(QPointF(0, 0), image);
}

namespace Steps {

Placement place(const QPainter &painter, const QRectF &bounds, const std::optional<Shadow> &shadow)
{
    const QSizeF scale = PainterKit::deviceScale(painter);
    // The geometric mean gives one blur for both directions, so an uneven scale still casts an
    // evenly soft shadow.
    const double unit = std::sqrt(scale.width() * scale.height());
    const QTransform &device = painter.deviceTransform();
    Placement result;
    // The shadow's radius reads as about two standard deviations.
    result.sigma = shadow ? shadow->radius * unit / 2 : 0;
    // Subtracting the mapped origin removes the translation: the offset turns and scales with the
    // painter but does not move with it.
    result.offset = shadow ? device.map(shadow->offset) - device.map(QPointF()) : QPointF();
    // Beyond three standard deviations a Gaussian has almost nothing left. A radius of 4 at a
    // scale of 2 gives sigma 4 and a margin of 12 pixels.
    const double margin = std::ceil(3 * result.sigma);
    const QRectF content = device.mapRect(bounds);
    // Covers the content where it is and where its shadow falls, plus the blur's margin on each
    // side.
    const QRectF reach = content.united(content.translated(result.offset)).adjusted(-margin, -margin, margin, margin);
    QRectF visible = visibleDeviceRect(painter);
    // Content just outside the visible rect can still cast its shadow into it.
    const double dx = std::abs(result.offset.x()) + margin;
    const double dy = std::abs(result.offset.y()) + margin;
    visible.adjust(-dx, -dy, dx, dy);
    result.area = reach.intersected(visible).toAlignedRect();
    // False when the visible rectangle cuts the layer, whose pixels then depend on where the
    // painter was looking.
    result.whole = visible.contains(reach);
    return result;
}

Rendered render(QPainter &painter, const Placement &placement, const std::optional<Shadow> &shadow,
                const Content &content)
{
    Rendered result;
    result.layer = renderContent(painter, placement.area, content);
    // A fully transparent shadow colour skips the blur and leaves the shadow image null, which put
    // takes as no shadow.
    if (!result.layer.isNull() && shadow && shadow->color.alpha() > 0)
        result.shadow = shadowOf(result.layer, *shadow, placement.sigma);
    return result;
}

void put(QPainter &painter, const Rendered &rendered, QPoint topLeft, QPointF offset, double opacity)
{
    if (rendered.layer.isNull())
        return;
    // The shadow goes first so that the content covers it; its offset may be fractional, while the
    // content stays on whole pixels.
    if (!rendered.shadow.isNull())
        drawAtDevice(painter, rendered.shadow, QPointF(topLeft) + offset, opacity);
    drawAtDevice(painter, rendered.layer, topLeft, opacity);
}

bool drawable(const QRectF &bounds, double opacity)
{
    // A NaN opacity fails the comparison; infinite sizes are refused because no layer could be
    // sized for them.
    return opacity > 0 && !bounds.isEmpty() && std::isfinite(bounds.width()) && std::isfinite(bounds.height());
}

} // namespace Steps

void blurAlpha(QImage &alpha, double sigma)
{
    // Without a usable sigma or an 8-bit alpha image, the pixels are left as they are.
    if (!(sigma > 0) || !std::isfinite(sigma) || alpha.isNull() || alpha.format() != QImage::Format_Alpha8)
        return;
    // Three passes of a box of width W give the variance 3 (W² − 1) / 12.
    const double radius = (std::sqrt(4 * sigma * sigma + 1) - 1) / 2;
    Box box;
    box.whole = int(std::floor(radius));
    box.part = float(radius - box.whole);
    // One over the total weight, so a flat area well inside the image keeps its value.
    box.norm = 1.0f / (2.0f * float(box.whole) + 1.0f + 2.0f * box.part);
    const int w = alpha.width();
    const int h = alpha.height();
    // Floats through all the passes, so that rounding to bytes happens once, at the end.
    std::vector<float> a(std::size_t(w) * std::size_t(h));
    std::vector<float> b(a.size());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *src = alpha.constScanLine(y);
        std::copy(src, src + w, a.begin() + std::ptrdiff_t(y) * w);
    }
    const std::vector<float> zeros(std::size_t(w), 0.0f);
    // Reached while the radius is below 2, that is sigma below about 2.45; there the joint kernel
    // has at most 13 taps.
    if (box.whole <= 1) {
        convolve(a, b, w, h, tripleBox(box), zeros);
    } else {
        std::vector<float> scratch;
        // Each turn goes from a to b and back, so the result is in a whichever branch ran.
        for (int pass = 0; pass < 3; ++pass) {
            rowPass(a, b, w, h, box, scratch);
            columnPass(b, a, w, h, box, scratch, zeros);
        }
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t *dst = alpha.scanLine(y);
        const float *src = a.data() + std::ptrdiff_t(y) * w;
        // Adding a half rounds to the nearest; the clamp catches values that float error in the
        // running sums carries past either end.
        for (int x = 0; x < w; ++x)
            dst[x] = static_cast<std::uint8_t>(std::clamp(src[x] + 0.5f, 0.0f, 255.0f));
    }
}

void paint(QPainter &painter, const QRectF &bounds, double opacity, const std::optional<Shadow> &shadow,
           const Content &content)
{
    using namespace Steps;
    if (!drawable(bounds, opacity))
        return;
    const Placement placement = place(painter, bounds, shadow);
    // Nothing of the content or its shadow would be visible, so content is not called at all.
    if (placement.area.isEmpty())
        return;
    put(painter, render(painter, placement, shadow, content), placement.area.topLeft(), placement.offset, opacity);
}

} // namespace Layer
