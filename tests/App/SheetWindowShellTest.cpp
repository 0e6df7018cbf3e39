// The delegate on the application's own sheet window, built from the services: the fades reach the
// content's root, drops reach the store through the root view, the undo history is the window's.
#include "App/AppDelegate.h"
#include "App/Services.h"
#include "App/SheetFade.h"
#include "App/SheetWindow.h"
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
    QSettings settings(dir.filePath(QStringLiteral("shell.ini")), QSettings::IniFormat);
    ManualFrameClock clock;
    auto *window = new SheetWindow(services);
    AppDelegate app({*window->store(), clock, settings});
    app.makeWindow(AppDelegate::hostOf(*window));
    QGraphicsObject *root = window->rootView()->root();

    EXPECT_TRUE(window->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_EQ(window->store()->undoStack(), &window->undoStack());
    EXPECT_EQ(window->undoStack().undoLimit(), 100);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(root->opacity(), 0);
    clock.advance(0.4);
    EXPECT_EQ(root->opacity(), 1);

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
    EXPECT_TRUE(window->store()->isDropTargeted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(window->store()->isDropTargeted());

    // Closing fades the content out, then hides the window with its content back at full opacity.
    EXPECT_FALSE(window->close());
    clock.advance(0.1);
    EXPECT_LT(root->opacity(), 1);
    EXPECT_GT(root->opacity(), 0);
    clock.advance(0.2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(root->opacity(), 1);
}
