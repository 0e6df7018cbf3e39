// The application's sheet: the window on the open list, its content, its undo stack and its fades.
#include "App/AppDelegate.h"
#include "App/Services.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"
#include "Model/ListStore.h"
#include "Views/RootView.h"
#include "Views/Sheet/HeaderItem.h"
#include "Views/Sheet/SheetScene.h"
#include "Views/Sheet/WindowDragSurface.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

TEST(SheetApp, OpensTheSheetWindowOnTheOpenList)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    qputenv("HOLLYQUILL_DOSSIER", scratch.path().toUtf8());
    Services services;
    SheetApp sheet(services);
    sheet.show(false);
    // Cleared only once the sheet is up: the storage is built from the environment on first use,
    // and would otherwise settle on another folder.
    qunsetenv("HOLLYQUILL_DOSSIER");

    auto *window = qobject_cast<SheetWindow *>(sheet.delegate().window());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(sheet.delegate().windowRef().window(), window);

    RootView *view = window->rootView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->viewport()->size(), window->size()) << "the content fills the window";
    EXPECT_EQ(view->sheetScene().header()->title(), sheet.store().list().title);
    EXPECT_TRUE(view->dragSurface()->property(SheetWindow::movesWindowProperty).toBool());

    // Store and window must share one stack: changes recorded by the store are then the ones the
    // window undoes, up to the limit the store sets.
    EXPECT_EQ(sheet.store().undoStack(), &window->undoStack());
    EXPECT_EQ(window->undoStack().undoLimit(), ListStore::undoLevels);

    // The delegate's fades move the whole content.
    const AppDelegate::SheetHost host = window->host();
    // A value between hidden and shown cannot be mistaken for either end of a fade, and no event
    // loop turns before it is read back.
    host.opacity(0.25);
    EXPECT_DOUBLE_EQ(view->root()->opacity(), 0.25);
}
