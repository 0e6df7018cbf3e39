#pragma once

// The whole application built in this process on a scratch folder, for the start-up and shell tests.
#include "App/AppDelegate.h"
#include "App/Application.h"
#include "App/Services.h"
#include "App/SheetWindow.h"
#include "App/StatusItem.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

inline QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                     QStringLiteral("Hollyquill"));
}

// Each test starts from empty user settings on a scratch folder of its own.
struct Launched : ::testing::Test {
    QTemporaryDir dossier;
    std::unique_ptr<Services> services;
    std::unique_ptr<Application> app;

    void SetUp() override
    {
        ASSERT_TRUE(dossier.isValid());
        userSettings().clear();
        qputenv("HOLLYQUILL_DOSSIER", QFile::encodeName(dossier.path()));
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear(); // other tests expect an empty clipboard
        app.reset();
        services.reset();
        qunsetenv("HOLLYQUILL_DOSSIER");
        userSettings().clear();
    }
    // Builds the application on the stored settings; launch() then runs the start-up.
    void build(const QVariantMap &stored = {})
    {
        {
            QSettings settings = userSettings();
            for (auto it = stored.begin(); it != stored.end(); ++it)
                settings.setValue(it.key(), it.value());
        }
        services = std::make_unique<Services>();
        app = std::make_unique<Application>(*services);
    }
    // The application opening on list.
    void buildOn(const WishList &list)
    {
        services = std::make_unique<Services>();
        services->storage().files().save(list);
        services->storage().record().set(list.id);
        app = std::make_unique<Application>(*services);
    }
    // The application started on the list id, already stored through services.
    void startOn(const QUuid &id)
    {
        services->storage().record().set(id);
        services->storage().files().flush();
        app = std::make_unique<Application>(*services);
        finishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    void launch(const QVariantMap &stored = {})
    {
        build(stored);
        finishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    // The launch, until its list shows.
    void finishLaunching()
    {
        app->didFinishLaunching();
        ASSERT_TRUE(TestSupport::waitUntil([this] { return keeper().launched(); }));
    }
    SheetWindow *window() { return app->sheet().window(); }
    ListStore &store() { return app->sheet().store(); }
    ListKeeper &keeper() { return app->sheet().keeper(); }
    QMenu *statusMenu() { return app->delegate().statusItem()->menu(); }
    QMenu *mainMenu(int i) { return app->menuBar()->actions().at(i)->menu(); }
    QAction *mainItem(int menu, const QString &text)
    {
        for (QAction *action : mainMenu(menu)->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QAction *statusItem(const QString &text)
    {
        for (QAction *action : statusMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    void hideSheet()
    {
        app->delegate().hideSheet();
        ASSERT_TRUE(TestSupport::waitUntil([this] { return !window()->isVisible(); }));
    }
};

