#pragma once

// A sheet scene on a real store with a manual clock: renders and pixel probes.
#include "../../Drawing/Renders.h"
#include "../../Model/ListStoreFixture.h"
#include "Support/WorkerPool.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/SheetScene.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QScreen>
#include <QPainter>
#include <QRegion>
#include <QThreadPool>
#include <functional>

#include <optional>

namespace SceneProbe {

inline constexpr QSizeF window{656, 920}; // the sheet at s = 1, its page at (28, 22)

inline QImage renderScene(SheetScene &scene)
{
    const QSizeF size = scene.sceneRect().size();
    return Renders::render(size, 1, [&](QPainter &p) { scene.render(&p, QRectF(QPointF(0, 0), size), scene.sceneRect()); });
}

// How many pixels of rect (in scene points) differ between two renders of the same size.
inline int differing(const QImage &a, const QImage &b, const QRectF &rect)
{
    int count = 0;
    const QRect pixels = rect.toAlignedRect().intersected(a.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

// How many pixels of rect lie within tolerance of colour.
inline int near(const QImage &image, const QRectF &rect, const QColor &colour, int tolerance)
{
    int count = 0;
    const QRect pixels = rect.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += Renders::distance(image.pixelColor(x, y), colour) <= tolerance ? 1 : 0;
    }
    return count;
}

// What one step of the scene asks a view to repaint, and whether repainting only that over the
// picture from before gives the picture after.
struct Repaint {
    double area = 0;   // square points asked for
    int wrongPixels = 0;
};

inline Repaint repaintAfter(SheetScene &scene, const std::function<void()> &step)
{
    QList<QRectF> changed;
    const QMetaObject::Connection connection = QObject::connect(
        &scene, &QGraphicsScene::changed, [&](const QList<QRectF> &rects) { changed += rects; });
    QCoreApplication::processEvents();
    QImage patched = renderScene(scene);
    changed.clear();
    step();
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    QRegion dirty;
    for (const QRectF &rect : std::as_const(changed))
        dirty += rect.toAlignedRect();
    Repaint result;
    QPainter p(&patched);
    for (const QRect &rect : dirty) {
        result.area += double(rect.width()) * rect.height();
        p.save();
        p.setClipRect(rect);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        scene.render(&p, rect, rect);
        p.restore();
    }
    p.end();
    result.wrongPixels = differing(patched, renderScene(scene), scene.sceneRect());
    return result;
}

// The same on a view shown on its own: what one step repaints of its viewport, and whether the
// window's pixels after those repaints are those of a repaint of the whole viewport.
inline Repaint repaintOnViewAfter(QGraphicsView &view, const std::function<void()> &step)
{
    struct Painted final : QObject {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } painted;
    const auto shown = [&view] { return view.screen()->grabWindow(view.window()->winId()).toImage(); };
    QCoreApplication::processEvents();
    view.viewport()->installEventFilter(&painted);
    step();
    QCoreApplication::processEvents();
    view.viewport()->removeEventFilter(&painted);
    Repaint result;
    for (const QRect &rect : painted.region)
        result.area += double(rect.width()) * rect.height();
    const QImage partial = shown();
    view.viewport()->repaint();
    result.wrongPixels = differing(partial, shown(), partial.rect());
    return result;
}

} // namespace SceneProbe

struct SheetSceneTest : StoreFixture {
    // A bare spot of the page at s = 1: left of the signature, below the hint, above the fold.
    static constexpr QPointF bare{28 + 80, 22 + 780};

    WishList emptyList(PaperStyle paper)
    {
        WishList list = sampleList();
        list.items.clear();
        list.stickers.clear();
        list.paper = paper;
        return list;
    }

    QColor seenAtBareSpot(const QImage &image) { return Renders::meanAround(image, bare.x(), bare.y(), 5); }

    ManualFrameClock clock{760000000};
    std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks(); // before the context and the items
    std::optional<SheetContext> context;

    // The context of a scene on the store made last.
    SheetContext &sheetContext(Preferences *preferences = nullptr)
    {
        context.emplace(SheetContext{.store = *store,
                                     .sheet = store->sheet(),
                                     .images = images,
                                     .scheduler = *scheduler,
                                     .clock = clock,
                                     .looks = *looks,
                                     .preferences = preferences,
                                     .keeper = keeper.get()});
        return *context;
    }
};
