#pragma once

#include "../Model/ListStoreFixture.h"
#include "Support/WorkerPool.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Motion/FrameClock.h"
#include "Views/RootView.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Shared/WindowRef.h"
#include "Views/Sheet/SheetScene.h"
#include "Views/Sticker/StickerItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <stdexcept>

// The sheet as the application builds it: the scene with its pieces in the real root view, shown at
// s = 0.8 over a real store with a manual clock and scheduler. Sounds, label editor requests and
// opened links are recorded; pointer and touchpad events go to the view's viewport.
struct SheetBoard : StoreFixture {
    static constexpr double s = 0.8;
    // The content that places the sheet at exactly s = 0.8: 480 wide, 28 on each side.
    static constexpr QSize content{536, 752};

    ManualFrameClock clock{1000};
    std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks(); // before the context and the items
    std::vector<SheetSound> played;
    std::vector<QUuid> edited;
    std::vector<QUrl> opened;
    std::unique_ptr<SheetContext> context;
    std::unique_ptr<SheetScene> scene;
    WindowRef windowRef;
    std::unique_ptr<RootView> view;

    // Opens list on the store, shows it and lets the sheet appear.
    void start(const WishList &list)
    {
        open(list);
        context = std::make_unique<SheetContext>(SheetContext{
            .store = *store,
            .sheet = store->sheet(),
            .images = images,
            .scheduler = *scheduler,
            .clock = clock,
            .looks = *looks,
            .play = [this](SheetSound sound) { played.push_back(sound); },
            .editLabel = [this](const QUuid &id, QRect) { edited.push_back(id); },
            .openLink = [this](const QUrl &url) { opened.push_back(url); },
            .keeper = keeper.get(),
        });
        scene = std::make_unique<SheetScene>(*context);
        view = std::make_unique<RootView>(*scene, *context, windowRef);
        view->setFixedSize(content);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_DOUBLE_EQ(view->placement().scale, s);
        clock.advance(2); // the sheet has appeared
    }

    void TearDown() override
    {
        restart();
        StoreFixture::TearDown();
    }

    // The view, the scene and the store gone, the undo history and the records cleared: ready for
    // another start.
    void restart()
    {
        view.reset();
        scene.reset();
        context.reset();
        keeper.reset();
        store.reset();
        undo.clear();
        played.clear();
        edited.clear();
        opened.clear();
    }

    GiftItem &gift(const QUuid &id)
    {
        if (GiftItem *item = scene->gift(id))
            return *item;
        throw std::out_of_range("no such gift on the sheet");
    }
    StickerItem &sticker(const QUuid &id)
    {
        if (StickerItem *item = scene->sticker(id))
            return *item;
        throw std::out_of_range("no such sticker on the sheet");
    }
    const WishItem &stored(const QUuid &id) const
    {
        for (const WishItem &item : store->list().items)
            if (item.id == id)
                return item;
        throw std::out_of_range("no such gift");
    }
    const Sticker *storedSticker(const QUuid &id) const
    {
        for (const Sticker &each : store->list().stickers)
            if (each.id == id)
                return &each;
        return nullptr;
    }

    // A point of an item's own frame on the viewport.
    QPoint onView(const QGraphicsItem &item, QPointF local) const { return view->mapFromScene(item.mapToScene(local)); }
    QPoint centreOf(const GiftItem &item) const
    {
        const WishItem &gift = item.item();
        return onView(item, QPointF(gift.width * s / 2, gift.width / gift.imageAspect * s / 2));
    }
    QPoint centreOf(const StickerItem &item) const { return onView(item, QPointF(0, 0)); }
    // The width a gift shows now, in view points (its stored width, scaled as presented).
    double shownWidth(const GiftItem &item) const { return item.item().width * s * item.scale(); }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // The pointer passing over, no button down.
    void hover(QPoint at)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void click(QPoint at)
    {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    }
    // Press, moves along the way in steps, release.
    void drag(QPoint from, QPoint to, int steps = 4)
    {
        mouse(QEvent::MouseButtonPress, from);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps);
        mouse(QEvent::MouseButtonRelease, to);
    }

    // One touchpad gesture event at a point of the viewport (zoom: a delta of scale; rotate: degrees).
    void touchpad(Qt::NativeGestureType type, QPoint at, double value = 0)
    {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(at), view->mapToScene(at),
                                  QPointF(view->viewport()->mapToGlobal(at)), value, QPointF());
        QApplication::sendEvent(view->viewport(), &event);
    }
    // A whole touchpad pinch: begin, the zoom and rotate steps in order, end.
    struct Step {
        Qt::NativeGestureType type;
        double value;
    };
    void pinch(QPoint at, std::initializer_list<Step> steps, bool release = true)
    {
        touchpad(Qt::BeginNativeGesture, at);
        for (const Step &step : steps)
            touchpad(step.type, at, step.value);
        if (release)
            touchpad(Qt::EndNativeGesture, at);
    }

    // Paints the view on a white image its size.
    QImage grab()
    {
        QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view->render(&painter, QRectF(image.rect()), view->viewport()->rect());
        return image;
    }

    int count(SheetSound sound) const { return int(std::count(played.begin(), played.end(), sound)); }
    QStringList undoNames() const
    {
        QStringList names;
        for (int i = 0; i < undo.count(); ++i)
            names << undo.text(i);
        return names;
    }
};
