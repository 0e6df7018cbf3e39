/*
 * Runs the guided tour over a real sheet window, from the overlay hidden at first, through showing
 * it with the toolbar and a card sized to the sheet, to the mark left in the user's settings once
 * it is finished.
 */
#include "App/AppDelegate.h"
#include "App/Services.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"
#include "Views/RootView.h"
#include "Views/Tutorial/Tutorial.h"
#include "Views/Tutorial/TutorialOverlay.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SheetWindowTutorial, TheTourLiesOverTheSheetAndBringsTheToolbar)
{
    QTemporaryDir folder;
    qputenv("HOLLYQUILL_DOSSIER", folder.path().toUtf8());
    {
        // The inner block ends the sheet and its services before the variable is cleared and the
        // temporary folder is deleted.
        Services services;
        SheetApp sheet(services);
        sheet.show(false);
        auto *window = qobject_cast<SheetWindow *>(sheet.delegate().window());
        ASSERT_NE(window, nullptr);
        window->show();
        auto *overlay = qobject_cast<TutorialOverlay *>(window->rootView()->tutorialLayer());
        ASSERT_NE(overlay, nullptr);
        EXPECT_FALSE(overlay->isVisible());

        services.tutorial().show();
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_TRUE(window->rootView()->isToolbarVisible());
        EXPECT_GT(overlay->size().width(), 0);
        // The card's width is derived from the overlay's, so it means something only once the
        // overlay has a size, as checked just above.
        EXPECT_DOUBLE_EQ(overlay->card().size.width(), TutorialCard::width(overlay->size().width()));

        // The mark goes to the user's settings file, where the preferences are.
        services.tutorial().finish();
        const QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                             QStringLiteral("Hollyquill"));
        EXPECT_TRUE(user.value(QStringLiteral("tutoVu")).toBool());
    }
    qunsetenv("HOLLYQUILL_DOSSIER");
}

} // namespace
