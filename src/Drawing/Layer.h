#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

// Content composed as a group: drawn into an offscreen layer at device resolution, then put down
// at an opacity and over a soft shadow of its own alpha. Works on any painter (widget, image, PDF),
// unlike QGraphicsEffect.
namespace Layer {

// A shadow as the sheet draws it: colour (with its opacity), blur radius and offset in points.
struct Shadow {
    QColor color;
    double radius = 0;
    QPointF offset;
};

using Content = std::function<void(QPainter &)>;

// Paints content, which draws within bounds (points of the painter), as one group: its overlaps
// blend once, then the whole is drawn at opacity over its shadow. The layer never grows beyond
// what the painter can show.
void paint(QPainter &painter, const QRectF &bounds, double opacity, const std::optional<Shadow> &shadow,
           const Content &content);

// Finished layers (content and shadow) kept to be put down again. An entry is found by the caller's
// key for what content draws, plus everything else that shapes its pixels: bounds, shadow, render
// hints and the device transform up to whole device pixels (a 1/1024 pixel step). The least
// recently used go first beyond maxBytes; a layer cut by what the painter shows is never kept.
class Cache {
public:
    explicit Cache(qsizetype maxBytes);
    ~Cache();
    Cache(const Cache &) = delete;
    Cache &operator=(const Cache &) = delete;

    // As Layer::paint, drawn from the kept layer when there is one.
    void paint(QPainter &painter, const QByteArray &contentKey, const QRectF &bounds, double opacity,
               const std::optional<Shadow> &shadow, const Content &content);

    // Bytes of the kept images.
    qsizetype bytes() const;

private:
    struct Store;
    std::unique_ptr<Store> store_;
};

// Device pixels of the painter that can be seen: its device, cut to its clip.
QRectF visibleDeviceRect(const QPainter &painter);

// Puts an image of device pixels down at a device-pixel position, whatever the painter's transform;
// unfiltered at whole pixels.
void drawAtDevice(QPainter &painter, const QImage &image, QPointF devicePosition, double opacity);

// Blurs an 8-bit alpha image in place with three box passes, together close to a Gaussian of the
// given standard deviation in pixels.
void blurAlpha(QImage &alpha, double sigma);

} // namespace Layer
