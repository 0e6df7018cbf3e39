// The delegate on the application's own sheet window, built from the services: the fades reach the
// content's root, drops reach the store through the root view, the undo history is the window's.
#include "App/AppDelegate.h"
#include "App/Services.h"
#include "App/SheetApp.h"
#include "App/SheetFade.h"
#include "TestSupport.h"
#include "App/SheetWindow.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Views/Motion/FrameClock.h"
#include "Views/RootView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QImage>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SheetWindowShell, DrivesTheApplicationsOwnWindow)
{
    QTemporaryDir dir;
    Services services;
    SheetApp sheet(services);
    sheet.show(false);
    sheet.keeper().launch(); // as the application does once the window shows
    auto *window = qobject_cast<SheetWindow *>(sheet.delegate().window());
    ASSERT_TRUE(window);
    ListStore &store = sheet.store();
    QGraphicsObject *root = window->rootView()->root();

    EXPECT_TRUE(window->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_EQ(store.undoStack(), &window->undoStack());
    EXPECT_EQ(window->undoStack().undoLimit(), 100);
    EXPECT_TRUE(window->isVisible());
    EXPECT_LT(root->opacity(), 1);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return root->opacity() == 1; }, 3000));

    // A picture dragged over the content lights the sheet up until it leaves.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("cadeau.png"));
    ASSERT_TRUE(picture.save(path));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWidget *viewport = window->rootView()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(store.isDropTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(store.isDropTargeted());

    // Closing with no tray to come back through minimises the window, its content at full opacity.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(root->opacity(), 1);
    sheet.delegate().showSheet();
    EXPECT_FALSE(window->isMinimized());

    // Hiding fades the content out, then hides the window with its content back at full opacity.
    sheet.delegate().hideSheet();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !window->isVisible(); }, 3000));
    EXPECT_EQ(root->opacity(), 1);
}
