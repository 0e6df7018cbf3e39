#pragma once

// A real frameless window showing the root view on a store, on the offscreen screen the test
// program is configured with (tests/data/screens.json: one 1600 × 1200 screen).
#include "../Model/ListStoreFixture.h"
#include "Support/WorkerPool.h"
#include "Views/Motion/FrameClock.h"
#include "Views/RootView.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Shared/WindowRef.h"
#include "Views/Sheet/SheetScene.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

struct WindowFixture : StoreFixture {
    static constexpr QRect screen{0, 0, 1600, 1200};
    // The sheet at s = 1 with its page at (28, 22) in the window.
    static constexpr QRect opening{100, 80, 656, 920};

    ManualFrameClock clock;
    std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks(); // before the context and the items
    std::unique_ptr<SheetContext> context;
    std::unique_ptr<SheetScene> scene;
    std::unique_ptr<QWidget> window;
    WindowRef windowRef;
    RootView *view = nullptr;
    std::optional<WishList> firstList; // the list the window opens on; empty when none
    Preferences *preferences = nullptr; // the switches the sheet follows; none: all off
    bool launching = true; // false: the keeper's launch is left to the test

    // Opens the first list (an empty one unless set) in the window, shows it and lets the sheet
    // appear unless told.
    void build(bool settle = true)
    {
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), screen)
            << "run with QT_QPA_PLATFORM=offscreen:configfile=tests/data/screens.json";
        WishList list = sampleList();
        list.items.clear();
        list.stickers.clear();
        if (launching) {
            open(firstList.value_or(list));
        } else {
            storage->files().save(firstList.value_or(list));
            storage->record().set(firstList.value_or(list).id);
            makeStore(true, false);
        }
        context = std::make_unique<SheetContext>(SheetContext{
            .store = *store,
            .sheet = store->sheet(),
            .images = images,
            .scheduler = *scheduler,
            .clock = clock,
            .looks = *looks,
            .preferences = preferences,
            .journal = [this](const QString &line) { journal.push_back(line); },
            .keeper = keeper.get(),
        });
        scene = std::make_unique<SheetScene>(*context);
        window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setAttribute(Qt::WA_TranslucentBackground);
        windowRef.setWindow(window.get());
        view = new RootView(*scene, *context, windowRef, false, window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window->setGeometry(opening);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        if (settle)
            clock.advance(2);
    }

    void TearDown() override
    {
        window.reset();
        scene.reset();
        context.reset();
        StoreFixture::TearDown();
    }

    QWindow *handle() const { return window->windowHandle(); }
    QPoint origin() const { return window->geometry().topLeft(); }

    // The pointer at a global position, as a real device would report it to the window where it is now.
    void press(QPoint global) { QTest::mousePress(handle(), Qt::LeftButton, {}, global - origin()); }
    void moveTo(QPoint global)
    {
        QTest::mouseMove(handle(), global - origin());
        QCoreApplication::processEvents();
    }
    void release(QPoint global)
    {
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, global - origin());
        QCoreApplication::processEvents();
    }

    // Journal lines that start with prefix.
    std::vector<QString> journalOf(const QString &prefix) const
    {
        std::vector<QString> lines;
        for (const QString &line : journal) {
            if (line.startsWith(prefix))
                lines.push_back(line);
        }
        return lines;
    }
};
