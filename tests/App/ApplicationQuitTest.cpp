/*
 * Two endings are tested: a save that must take in text still being typed in a label editor, and a
 * session's quit event that must end the event loop. Both tests build Services and an Application
 * on a temporary folder named by an environment variable.
 */
#include "App/Application.h"
#include "App/Services.h"
#include "Model/ListStore.h"
#include "Model/Storage.h"
#include "Views/Gift/LabelEditor.h"
#include "Views/Shared/SheetContext.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Declare it before Services: locals are destroyed in reverse order, so the variable and the
// folder outlast the application using them.
struct Scratch {
    QTemporaryDir folder;
    Scratch() { qputenv("HOLLYQUILL_DOSSIER", folder.path().toUtf8()); }
    ~Scratch() { qunsetenv("HOLLYQUILL_DOSSIER"); }
};

TEST(ApplicationQuit, SavingClosesAnOpenLabelEditorFirstSoItsTextIsKept)
{
    Scratch scratch;
    Services services;
    Application app(services);
    ListStore &store = app.sheet().store();
    WishItem gift;
    store.commit(QStringLiteral("Ajouter"), AnimationSpec::none(), [&gift](WishList &list) { list.items.push_back(gift); });
    app.sheet().show(false);

    LabelEditor *editor = LabelEditor::open(app.sheet().context(), gift.id, QRect(200, 200, 10, 10), app.sheet().window());
    ASSERT_TRUE(editor);
    QLineEdit *title = editor->findChildren<QLineEdit *>().value(0);
    ASSERT_TRUE(title);
    title->setText(QStringLiteral("Vélo rouge")); // typed, Return never pressed

    // Nothing has committed the title yet, so reading it back from storage shows that saving
    // closed the editor first.
    app.saveNow();
    const std::optional<WishList> saved = services.storage().files().load(store.list().id);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->items.size(), 1u);
    EXPECT_EQ(saved->items.front().title, QStringLiteral("Vélo rouge"));
}

TEST(ApplicationQuit, TheSessionsQuitEventEndsTheLoopThoughTheSheetOnlyHidesWhenClosed)
{
    Scratch scratch;
    Services services;
    Application app(services);
    app.sheet().show(false);
    bool aboutToQuit = false;
    QObject scope; // ends the connection and the watchdog with the test
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &scope, [&aboutToQuit] { aboutToQuit = true; });
    // The zero timer posts the event once exec() is running; postEvent takes ownership of it.
    QTimer::singleShot(0, [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
    // A watchdog: without the mend the loop would run on.
    QTimer::singleShot(5000, &scope, [] { QCoreApplication::exit(2); });
    // Code 0 tells the quit event from the watchdog, which exits with 2.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(aboutToQuit);
}

} // namespace
