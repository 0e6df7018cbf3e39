#pragma once

#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Support/Scheduler.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/SheetScene.h"

#include <QGraphicsView>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <functional>
#include <memory>

// The sheet at s = 1 in a view of its own, on a store opened on `list` in a temporary folder; the
// pictures are put in the cache by `pictures` before the list is shown.
struct BenchSheet {
    static constexpr QSizeF window{656, 920};

    QTemporaryDir folder;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<ImageCache> images;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<ListStore> store;
    std::unique_ptr<QSettings> preferencesFile;
    std::unique_ptr<Preferences> preferences;
    ManualFrameClock clock{760000000};
    std::unique_ptr<QThreadPool> looks; // before the context and the items
    std::unique_ptr<SheetContext> context;
    std::unique_ptr<SheetScene> scene;
    std::unique_ptr<QGraphicsView> view;

    BenchSheet(const WishList &list, const std::function<void(ImageCache &)> &pictures, bool snow);
};
