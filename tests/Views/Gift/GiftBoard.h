/*
 * Puts real gift items over a real store in a shown view and lets a test drive them with
 * synthesized mouse events. start has to come first, as it makes the context and the page that the
 * items need; from then on the store's list changes come back through showList, which matches
 * items to gifts by id. Events are aimed at viewport points from onView or centreOf, and their
 * effect is read from the store, the undo stack or the recorders.
 */
#pragma once

#include "../../Model/ListStoreFixture.h"
#include "Views/Gift/GiftItem.h"
#include "Views/Gift/PinchRouter.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Items/SheetContext.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <map>

// Gift items over a store, kept by id on a page layer offset in a shown view, as the sheet keeps
// them; sounds, label editor requests and opened links are recorded.
struct GiftBoard : StoreFixture {
    // View pixels per page point: the 600 by 848 page is drawn 480 pixels wide, and a drag of 80
    // pixels is 100 points.
    static constexpr double s = 0.8;

    ManualFrameClock clock{1000};
    std::vector<SheetSound> played;
    std::vector<QUuid> edited;
    std::vector<QUrl> opened;
    std::unique_ptr<SheetContext> context;
    QGraphicsScene scene{0, 0, 640, 760};
    QGraphicsView view{&scene};
    QGraphicsRectItem *page = nullptr;
    std::map<QUuid, std::unique_ptr<GiftItem>> gifts;

    // Opens list on the store and shows its gifts.
    void start(const WishList &list)
    {
        open(list);
        context = std::make_unique<SheetContext>(SheetContext{*store, images, *scheduler, clock, nullptr, {}, {}, nullptr, nullptr});
        context->play = [this](SheetSound sound) { played.push_back(sound); };
        context->editLabel = [this](const QUuid &id, QRect) { edited.push_back(id); };
        context->openLink = [this](const QUrl &url) { opened.push_back(url); };
        page = new QGraphicsRectItem(0, 0, 600 * s, 848 * s);
        // Page and scene coordinates differ because of this offset, so points have to be mapped
        // through the item and not taken from the gift's position directly.
        page->setPos(20, -40);
        page->setPen(Qt::NoPen);
        scene.addItem(page);
        QObject::connect(store.get(), &ListStore::listChanged, [this](const WishList &l, const AnimationSpec &a) {
            showList(l, a);
        });
        // The list was opened before the connection was made, so its first showing is done by
        // hand, without animation.
        showList(store->list(), AnimationSpec::none());
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        view.setFixedSize(660, 780);
        new PinchRouter(view);
        view.setSceneRect(scene.sceneRect());
        view.show();
    }

    // The items go while the page, the context and the store they were built on are still there.
    void TearDown() override
    {
        gifts.clear();
        StoreFixture::TearDown();
    }

    // Items whose gift is still listed move into the new map, so they keep their state through the
    // change. Those left behind are destroyed when the map is replaced, at once and without
    // fading.
    void showList(const WishList &list, const AnimationSpec &animation)
    {
        std::map<QUuid, std::unique_ptr<GiftItem>> kept;
        double z = 0;
        for (const WishItem &item : list.items) {
            auto found = gifts.find(item.id);
            std::unique_ptr<GiftItem> gift = found != gifts.end()
                ? std::move(found->second)
                : std::make_unique<GiftItem>(*context, item.id, page);
            // Stacking follows the list: the first gift gets 0, and the last lies in front.
            gift->setZValue(z++);
            gift->show(item, s, animation);
            kept[item.id] = std::move(gift);
        }
        gifts = std::move(kept);
    }

    GiftItem &gift(const QUuid &id) { return *gifts.at(id); }
    const WishItem &stored(const QUuid &id) const
    {
        for (const WishItem &item : store->list().items)
            if (item.id == id)
                return item;
        throw std::out_of_range("no such gift");
    }

    // A point of the gift's own frame on the viewport.
    QPoint onView(const GiftItem &item, QPointF local) const { return view.mapFromScene(item.mapToScene(local)); }
    // The height comes from the aspect: a gift 180 wide with aspect 1.5 is 120 high, so at scale
    // 0.8 its centre is at (72, 48) in its own frame.
    QPoint centreOf(const GiftItem &item) const
    {
        const WishItem &gift = item.item();
        return onView(item, QPointF(gift.width * s / 2, gift.width / gift.imageAspect * s / 2));
    }

    // Follows Qt's convention: button is the one that caused the event, so none for a move, while
    // buttons is what is still held afterwards, so none for a release.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    // The pointer passing over, no button down.
    void hover(QPoint at)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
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
        // Multiplying before dividing keeps rounding from adding up, and the last move falls
        // exactly on the end point.
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps);
        mouse(QEvent::MouseButtonRelease, to);
    }

    // Paints the scene on a white image the size of the view.
    QImage grab()
    {
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view.render(&painter, QRectF(image.rect()), view.viewport()->rect());
        return image;
    }

    int count(SheetSound sound) const { return int(std::count(played.begin(), played.end(), sound)); }
    // Oldest step first. On a QUndoStack the count includes steps that were undone but can still
    // be redone.
    QStringList undoNames() const
    {
        QStringList names;
        for (int i = 0; i < undo.count(); ++i)
            names << undo.text(i);
        return names;
    }
};
