#pragma once

#include "../../Model/ListStoreFixture.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Sheet/SheetContext.h"

#include <QGraphicsScene>
#include <memory>

// A store opened on a list with the given stickers, a manual frame clock and a context that records
// the sheet's sounds and journal lines.
struct StickerFixture : StoreFixture {
    ManualFrameClock clock{1000};
    std::vector<SheetSound> played;
    std::vector<QString> lines;
    std::unique_ptr<SheetContext> context;
    QGraphicsScene scene;

    void openWith(std::vector<Sticker> stickers)
    {
        WishList list = sampleList();
        list.items.clear();
        list.stickers = std::move(stickers);
        open(list);
        context = std::make_unique<SheetContext>(SheetContext{*store, images, *scheduler, clock, nullptr,
                                                              [this](SheetSound s) { played.push_back(s); },
                                                              [this](const QString &l) { lines.push_back(l); }});
    }

    const Sticker *stored(const QUuid &id) const
    {
        for (const Sticker &s : store->list().stickers)
            if (s.id == id)
                return &s;
        return nullptr;
    }
};
