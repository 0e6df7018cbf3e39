// One action per command: the menus, the popup and the tool bar show the same objects; the switches'
// check marks and the preferences follow each other; the wand speaks as its switch was reached.
#include "LaunchedFixture.h"

#include "App/Actions.h"
#include "App/Commands.h"
#include "App/MenuBuilder.h"
#include "Model/Preferences.h"
#include "Support/Langue.h"
#include "Views/RootView.h"
#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolItem.h"

#include <QApplication>
#include <QSignalSpy>

namespace {

struct ActionsTest : Launched {
    SheetToolbar *toolbar() { return qobject_cast<SheetToolbar *>(window()->rootView()->toolbar()); }
    ToolItem *tool(const char *symbol) { return toolbar()->tool(QString::fromLatin1(symbol)); }
    Preferences &prefs() { return services->preferences(); }

    // The items of a menu and its submenus, as the person finds them.
    static QList<QAction *> itemsOf(const QMenu *menu)
    {
        QList<QAction *> items;
        for (QAction *action : menu->actions()) {
            if (action->menu())
                items << itemsOf(action->menu());
            else if (!action->isSeparator())
                items << action;
        }
        return items;
    }
    static QAction *titled(const QList<QAction *> &items, const QString &title)
    {
        for (QAction *action : items)
            if (action->text() == title)
                return action;
        return nullptr;
    }
};

TEST_F(ActionsTest, TheMenusThePopupAndTheToolbarShowTheSameActions)
{
    launch();
    Actions &actions = app->actions();
    QList<QAction *> main;
    for (QAction *top : app->menuBar()->actions())
        main << itemsOf(top->menu());
    const QList<QAction *> popup = itemsOf(MenuBuilder::popupOf(app->menuBar()));
    const QList<QAction *> status = itemsOf(statusMenu());
    EXPECT_EQ(popup, main);
    // Every item of the status menu is an item of the main menu, but its own share (anchored on the
    // status item) and its "Choisir une image…".
    for (QAction *item : status) {
        if (item == actions.shareFromStatus || item == actions.chooseImage)
            continue;
        EXPECT_TRUE(main.contains(item)) << item->text().toStdString();
    }
    for (QAction *shared : {actions.showHide, actions.pasteImage, actions.magic, actions.savePNG, actions.savePDF,
                            actions.copyListImage, actions.printList, actions.snow, actions.sounds, actions.pinned,
                            actions.quit}) {
        EXPECT_EQ(titled(main, shared->text()), shared) << shared->text().toStdString();
        EXPECT_EQ(titled(status, shared->text()), shared) << shared->text().toStdString();
    }

    // The tools trigger those very objects and show their tooltips.
    const struct {
        const char *symbol;
        QAction *action;
    } tools[] = {{"pin", actions.pinned}, {"xmark", actions.hide}};
    for (const auto &t : tools) {
        QSignalSpy triggered(t.action, &QAction::triggered);
        EXPECT_EQ(tool(t.symbol)->toolTip(), t.action->toolTip());
        tool(t.symbol)->click();
        EXPECT_EQ(triggered.size(), 1) << t.symbol;
    }
    EXPECT_EQ(tool("wand.and.stars")->toolTip(), actions.magic->toolTip());
    EXPECT_EQ(tool("paperplane.fill")->toolTip(), actions.shareList->toolTip());
    // Its menus' entries have words of their own and trigger the same actions too.
    QMenu scissors;
    tool("scissors")->fillMenu(scissors);
    QSignalSpy paste(titled(main, QStringLiteral("Coller une image")), &QAction::triggered);
    QGuiApplication::clipboard()->clear();
    scissors.actions().first()->trigger();
    EXPECT_EQ(paste.size(), 1);
    ASSERT_TRUE(store().toast());
    EXPECT_EQ(store().toast()->text, Commands::emptyClipboardToast());
}

TEST_F(ActionsTest, SwitchesAndTheirCheckMarksFollowEachOther)
{
    launch();
    Actions &actions = app->actions();
    using S = Preferences::Switch;
    const struct {
        S which;
        QAction *action;
        const char *title;
    } switches[] = {{S::snow, actions.snow, "Neige qui tombe"},
                    {S::sounds, actions.sounds, "Bruitages"},
                    {S::pinned, actions.pinned, "Toujours au premier plan"},
                    {S::magicClipboard, actions.magic, "Baguette magique (copier = découper)"}};
    for (const auto &s : switches) {
        SCOPED_TRACE(s.title);
        QAction *inStatus = statusItem(QString::fromUtf8(s.title));
        ASSERT_EQ(inStatus, s.action);
        for (const bool on : {true, false, true}) {
            prefs().set(s.which, on); // from the settings popover
            EXPECT_EQ(inStatus->isChecked(), on);
        }
        inStatus->trigger(); // from a menu
        EXPECT_FALSE(prefs().value(s.which));
        EXPECT_FALSE(inStatus->isChecked());
        inStatus->trigger();
        EXPECT_TRUE(prefs().value(s.which));
    }
    // The tool bar's pin and wand show the same state.
    EXPECT_TRUE(tool("pin.fill")->isActive());
    EXPECT_TRUE(tool("wand.and.stars")->isActive());
    prefs().setPinned(false);
    EXPECT_NE(tool("pin"), nullptr);
    EXPECT_FALSE(tool("pin")->isActive());
}

// The menus' wand speaks only when it turns on (and brings a hidden sheet out); the tool bar's, on
// the sheet, speaks both ways.
TEST_F(ActionsTest, TheWandSpeaksAsItsSwitchWasReached)
{
    launch();
    const QString marker = QStringLiteral("rien de neuf");
    const auto toastNow = [this] { return store().toast() ? store().toast()->text : QString(); };
    const auto fromMenu = [this] { statusItem(QStringLiteral("Baguette magique (copier = découper)"))->trigger(); };
    const auto fromToolbar = [this] { tool("wand.and.stars")->click(); };
    const struct {
        const char *name;
        std::function<void()> flip;
        bool hidden;
        QString on, off;
        bool shownAfterOn;
    } cases[] = {
        {"menu", fromMenu, false, Commands::magicOnToast(), marker, true},
        {"menu, hidden sheet", fromMenu, true, Commands::magicOnToast(), marker, true},
        {"tool bar", fromToolbar, false, Commands::magicOnToast(), Commands::magicOffToast(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(prefs().magicClipboard());
        if (c.hidden)
            hideSheet();
        c.flip();
        EXPECT_TRUE(prefs().magicClipboard());
        EXPECT_EQ(toastNow(), c.on);
        EXPECT_EQ(window()->isVisible(), c.shownAfterOn);
        store().showToast(marker);
        c.flip();
        EXPECT_FALSE(prefs().magicClipboard());
        EXPECT_EQ(toastNow(), c.off);
    }
}

// Without a status item on screen the status menu's share opens its picker by the sheet, as the main
// menu's does, never at the screen's corner.
TEST_F(ActionsTest, TheStatusMenusShareFallsBackToTheSheet)
{
    launch();
    ASSERT_FALSE(app->delegate().statusItem()->isShown());
    for (QAction *share : {statusItem(QStringLiteral("Envoyer ma liste…")),
                           mainItem(1, QStringLiteral("Envoyer ma liste…"))}) {
        ASSERT_NE(share, nullptr);
        share->trigger();
        QWidget *picker = nullptr;
        ASSERT_TRUE(TestSupport::waitUntil([&] { return (picker = QApplication::activePopupWidget()) != nullptr; }));
        EXPECT_TRUE(window()->frameGeometry().contains(picker->geometry().topLeft()))
            << picker->geometry().topLeft().x() << "," << picker->geometry().topLeft().y();
        picker->close();
        QCoreApplication::processEvents();
    }
}


// Where the desktop shows no tray, the tool bar's × keeps the sheet within reach: it goes to the task
// bar, its tooltip says so (never the tray it would not be in), and "Sortir ma liste" brings it back.
TEST_F(ActionsTest, WithoutATrayTheHideToolSendsTheSheetToTheTaskBar)
{
    launch();
    ASSERT_FALSE(app->delegate().trayShown());
    const std::string tip = tool("xmark")->toolTip().toStdString();
    EXPECT_EQ(tip, Langue::texte(QStringLiteral("Ranger la feuille (elle reste dans la barre des tâches 🎁)")).toStdString());
    EXPECT_EQ(tip.find("notification"), std::string::npos);
    EXPECT_EQ(tip.find("barre des menus"), std::string::npos);

    tool("xmark")->click();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isMinimized());
    QAction *showHide = statusItem(Langue::texte(QStringLiteral("Sortir ma liste")));
    ASSERT_NE(showHide, nullptr);
    showHide->trigger();
    EXPECT_FALSE(window()->isMinimized());
    EXPECT_EQ(showHide->text(), Langue::texte(QStringLiteral("Ranger ma liste")));
}

} // namespace
