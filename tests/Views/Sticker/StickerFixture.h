#pragma once

#include "../ViewContextFixture.h"

#include <QGraphicsScene>

// The sheet's context on a list holding the given stickers (and no gifts), with a scene to put
// items in.
struct StickerFixture : ViewContextFixture {
    QGraphicsScene scene;

    void openWith(std::vector<Sticker> stickers)
    {
        WishList list = sampleList();
        list.items.clear();
        list.stickers = std::move(stickers);
        openWithContext(list);
    }

    const Sticker *stored(const QUuid &id) const
    {
        for (const Sticker &s : store->list().stickers)
            if (s.id == id)
                return &s;
        return nullptr;
    }
};
