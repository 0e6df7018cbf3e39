#pragma once

#include "../Model/ListStoreFixture.h"
#include "Model/Preferences.h"
#include "Support/WorkerPool.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"

#include <QSettings>
#include <QTest>
#include <QThreadPool>

// Types text into widget key by key, as a keyboard would, accents and symbols included.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A store on a temporary folder (StoreFixture) with the sheet's context around it: a manual frame
// clock, the store's manual scheduler, preferences in a temporary file, recorded sounds and journal.
struct ViewContextFixture : StoreFixture {
    ManualFrameClock clock;
    std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks(); // before the context and the items
    std::unique_ptr<QSettings> preferencesFile;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<SheetContext> context;
    std::vector<SheetSound> played;
    std::vector<QString> viewJournal;

    void openWithContext(const WishList &list)
    {
        open(list);
        preferences.reset();
        preferencesFile = std::make_unique<QSettings>(folder.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        preferences = std::make_unique<Preferences>(*preferencesFile);
        context = std::make_unique<SheetContext>(SheetContext{
            .store = *store,
            .sheet = store->sheet(),
            .images = images,
            .scheduler = *scheduler,
            .clock = clock,
            .looks = *looks,
            .preferences = preferences.get(),
            .play = [this](SheetSound sound) { played.push_back(sound); },
            .journal = [this](const QString &line) { viewJournal.push_back(line); },
            .keeper = keeper.get(),
        });
    }

    void TearDown() override
    {
        context.reset();
        StoreFixture::TearDown();
    }
};
