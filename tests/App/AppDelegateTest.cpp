// The shell's delegate on a real store: the window set-up, showing and hiding the sheet with its
// fades on a manual frame clock, the menu titles that follow, and the status item without a tray.
#include "../Model/ListStoreFixture.h"
#include "App/Actions.h"
#include "App/AppDelegate.h"
#include "App/MenuBuilder.h"
#include "App/SheetFade.h"
#include "App/SheetFrame.h"
#include "App/StatusItem.h"
#include "RectPrinter.h"
#include "Support/WorkerPool.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/SheetScene.h"

#include <QAction>
#include <QGraphicsView>
#include <QMenu>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QUndoStack>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

const QString shown = QStringLiteral("Ranger ma liste");
const QString hidden = QStringLiteral("Sortir ma liste");

struct AppDelegateTest : StoreFixture {
    ManualFrameClock clock;
    std::unique_ptr<QThreadPool> looks = WorkerPool::makeLooks(); // before the context and the items
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<SheetContext> context;
    std::unique_ptr<SheetScene> scene;
    std::unique_ptr<AppDelegate> app;
    QUndoStack *windowUndo = nullptr;
    double opacity = -1; // what the content shows
    Actions actions;
    QAction &showHide = *actions.showHide;

    void SetUp() override
    {
        StoreFixture::SetUp();
        settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("shell.ini")), QSettings::IniFormat);
        open(sampleList(), false);
        context = std::make_unique<SheetContext>(SheetContext{.store = *store,
                                                              .sheet = store->sheet(),
                                                              .images = images,
                                                              .scheduler = *scheduler,
                                                              .clock = clock,
                                                              .looks = *looks});
        scene = std::make_unique<SheetScene>(*context);
    }

    void TearDown() override
    {
        app.reset();
        scene.reset();
        StoreFixture::TearDown();
    }

    // A delegate with its window made, as the start-up makes it.
    void launch()
    {
        app = std::make_unique<AppDelegate>(AppDelegate::Parts{*store, clock, *settings});
        QObject::connect(app.get(), &AppDelegate::sheetShownChanged, &actions, &Actions::setSheetShown);
        auto *window = new QWidget;
        auto *view = new QGraphicsView(scene.get(), window);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        windowUndo = new QUndoStack(window);
        app->makeWindow({window, view, context.get(), windowUndo, [this](double value) { opacity = value; }});
    }

    void advance(double seconds) { clock.advance(seconds); }
    QWidget &window() const { return *app->window(); }
    bool visible() const { return app->window()->isVisible(); }
};

} // namespace

TEST_F(AppDelegateTest, MakesAFramelessSeeThroughWindowThatFadesIn)
{
    launch();
    const Qt::WindowFlags flags = window().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_TRUE(window().testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Hollyquill"));
    EXPECT_EQ(store->undoStack(), windowUndo);
    EXPECT_EQ(windowUndo->undoLimit(), 100);
    EXPECT_EQ(app->windowRef().window(), &window());
    EXPECT_EQ(window().geometry(), SheetFrame::computed(SheetFrame::availableArea()));

    // Shown at once, transparent, counted as visible; the content fades in over 0.35 s.
    EXPECT_TRUE(visible());
    EXPECT_EQ(showHide.text(), shown);
    EXPECT_EQ(opacity, 0);
    advance(0.175);
    EXPECT_GT(opacity, 0.2);
    EXPECT_LT(opacity, 0.8);
    advance(0.18);
    EXPECT_EQ(opacity, 1);
    EXPECT_FALSE(app->fade()->isRunning());
}

TEST_F(AppDelegateTest, HidingFadesOutThenHidesAndShowingFadesBackIn)
{
    launch();
    advance(0.4);
    app->hideSheet();
    advance(0.1);
    EXPECT_TRUE(visible());
    EXPECT_EQ(showHide.text(), shown); // the titles change once the fade is over
    EXPECT_GT(opacity, 0);
    EXPECT_LT(opacity, 1);
    advance(0.2);
    EXPECT_FALSE(visible());
    EXPECT_EQ(opacity, 1); // at full opacity while hidden
    EXPECT_EQ(showHide.text(), hidden);

    // Hiding a hidden sheet does nothing.
    showHide.setText(QStringLiteral("inchangé"));
    app->hideSheet();
    advance(0.3);
    EXPECT_FALSE(visible());
    EXPECT_EQ(showHide.text(), QStringLiteral("inchangé"));

    app->showSheet();
    EXPECT_TRUE(visible());
    EXPECT_EQ(showHide.text(), shown);
    EXPECT_EQ(opacity, 0);
    advance(0.31);
    EXPECT_EQ(opacity, 1);
}

TEST_F(AppDelegateTest, AShowDuringTheHideFadeWins)
{
    struct Case {
        const char *name;
        std::function<void(AppDelegate &)> show;
    };
    const Case cases[] = {
        {"show", [](AppDelegate &a) { a.showSheet(); }},
        {"toggle", [](AppDelegate &a) { a.toggleSheet(); }},
        {"reveal", [](AppDelegate &a) { a.revealSheet(); }},
    };
    for (const Case &c : cases) {
        launch();
        advance(0.4);
        app->hideSheet();
        advance(0.1);
        const double halfway = opacity;
        c.show(*app);
        EXPECT_GE(opacity, halfway) << c.name; // back from where it was, never from 0
        advance(0.4);
        EXPECT_TRUE(visible()) << c.name;
        EXPECT_EQ(opacity, 1) << c.name;
        EXPECT_EQ(showHide.text(), shown) << c.name;
        app.reset();
    }
}

TEST_F(AppDelegateTest, ARevealShowsAHiddenSheetAtOnceWithoutFading)
{
    launch();
    advance(0.1);
    const double fadingIn = opacity;
    app->revealSheet(); // shown already: only raised, its fade goes on
    EXPECT_EQ(opacity, fadingIn);
    EXPECT_TRUE(app->fade()->isRunning());
    advance(0.3);
    app->hideSheet();
    advance(0.3);
    ASSERT_FALSE(visible());
    app->revealSheet();
    EXPECT_TRUE(visible());
    EXPECT_EQ(opacity, 1);
    EXPECT_FALSE(app->fade()->isRunning());
    EXPECT_EQ(showHide.text(), shown);
}

TEST_F(AppDelegateTest, ASecondHideDuringTheFadeDoesNotStartItAgain)
{
    launch();
    advance(0.4);
    app->hideSheet();
    advance(0.15);
    app->hideSheet();
    app->toggleSheet(); // while fading out, a toggle shows
    app->hideSheet();
    advance(0.15);
    EXPECT_TRUE(visible());
    advance(0.15);
    EXPECT_FALSE(visible());
    EXPECT_EQ(showHide.text(), hidden);
}

// Putting the sheet away (closing the window, the tool bar's ×, "Ranger ma liste") hides it only where
// the tray shows the way back; without a tray it is minimised into the task bar, at full opacity, and
// every way of showing it brings it back.
TEST_F(AppDelegateTest, PuttingTheSheetAwayHidesItOnlyWhereTheTrayLeadsBack)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    using Step = std::function<void(AppDelegateTest &)>;
    const Step close = [](AppDelegateTest &t) { EXPECT_FALSE(t.window().close()); };
    const Step putAway = [](AppDelegateTest &t) { t.app->putAway(); };
    const Step toggle = [](AppDelegateTest &t) { t.app->toggleSheet(); };
    const Step show = [](AppDelegateTest &t) { t.app->showSheet(); };
    const Step reveal = [](AppDelegateTest &t) { t.app->revealSheet(); };
    const struct {
        const char *name;
        bool tray;
        Step away;
        Step back;
    } cases[] = {
        {"closed, with a tray", true, close, show},
        {"put away, with a tray", true, putAway, toggle},
        {"closed, no tray", false, close, show},
        {"put away, no tray", false, putAway, reveal},
        {"toggled, no tray", false, toggle, toggle},
    };
    for (const auto &c : cases) {
        launch();
        app->makeStatusItem(std::make_unique<QMenu>());
        if (c.tray)
            app->statusItem()->trayIcon()->show(); // as a desktop with a tray shows it
        ASSERT_EQ(app->trayShown(), c.tray) << c.name;
        advance(0.4);

        c.away(*this);
        advance(0.3);
        ASSERT_NE(app->window(), nullptr) << c.name; // the window lives on
        EXPECT_EQ(visible(), !c.tray) << c.name;
        EXPECT_EQ(window().isMinimized(), !c.tray) << c.name;
        EXPECT_EQ(showHide.text(), hidden) << c.name;
        EXPECT_EQ(opacity, 1) << c.name;

        c.back(*this);
        advance(0.4);
        EXPECT_TRUE(visible()) << c.name;
        EXPECT_FALSE(window().isMinimized()) << c.name;
        EXPECT_EQ(showHide.text(), shown) << c.name;
        EXPECT_EQ(opacity, 1) << c.name;
        app.reset();
    }
}

TEST_F(AppDelegateTest, ReopensWhereTheLastRunLeftItWhileThatIsOnAScreen)
{
    launch();
    window().move(100, 50);
    const QSize size = window().size();
    app.reset();
    launch();
    EXPECT_EQ(window().geometry(), QRect(QPoint(100, 50), size));

    app.reset();
    SheetFrame::save(*settings, QRect(5000, 5000, 526, 737));
    launch();
    EXPECT_EQ(window().geometry(), SheetFrame::computed(SheetFrame::availableArea()));
}

TEST_F(AppDelegateTest, TheStatusItemHasItsMenuWithoutATray)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    launch();
    QObject::connect(actions.showHide, &QAction::triggered, app.get(), [this] { app->toggleSheet(); });
    app->makeStatusItem(std::unique_ptr<QMenu>(MenuBuilder::statusMenu(actions)));
    StatusItem *item = app->statusItem();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->menu(), nullptr);
    EXPECT_FALSE(item->isShown());
    EXPECT_FALSE(item->anchor().has_value());
    EXPECT_EQ(item->trayIcon()->toolTip(), QStringLiteral("Hollyquill"));
    EXPECT_EQ(item->trayIcon()->contextMenu(), item->menu());
    EXPECT_FALSE(item->trayIcon()->icon().isNull());
    EXPECT_EQ(item->menu()->actions().size(), 17);

    // Its show/hide item reads as the sheet is and toggles it: with no tray to come back through, the
    // sheet goes to the task bar.
    QAction *toggle = item->menu()->actions().first();
    EXPECT_EQ(toggle->text(), shown);
    toggle->trigger();
    advance(0.3);
    EXPECT_TRUE(window().isMinimized());
    EXPECT_EQ(toggle->text(), hidden);
    toggle->trigger();
    EXPECT_TRUE(visible());
    EXPECT_FALSE(window().isMinimized());
    EXPECT_EQ(toggle->text(), shown);

    // A click opens the menu.
    emit item->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(item->menu()->isVisible());
    item->menu()->hide();
}
