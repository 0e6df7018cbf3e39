// The whole application in this process: start-up, bindings, magic paste, quitting, the shell's menus.
#include "App/AppDelegate.h"
#include "App/Application.h"
#include "App/Commands.h"
#include "App/MenuBuilder.h"
#include "App/Services.h"
#include "App/StatusItem.h"
#include "App/SheetWindow.h"
#include "Import/ClipboardWatcher.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "TestSupport.h"
#include "Views/RootView.h"
#include "Views/Tutorial/Tutorial.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDirIterator>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QSettings userSettings()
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
    void launch(const QVariantMap &stored = {})
    {
        build(stored);
        app->didFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    SheetWindow *window() { return app->sheet().window(); }
    ListStore &store() { return app->sheet().store(); }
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

TEST_F(Launched, StoredPreferencesSetTheCheckMarksAndTheLevelBeforeTheFirstShow)
{
    build({{QStringLiteral("premierPlan"), true},
           {QStringLiteral("neige"), false},
           {QStringLiteral("bruitages"), true},
           {QStringLiteral("baguetteMagique"), true}});
    // What the window system is told when the window first shows.
    struct FirstShow : QObject {
        std::optional<bool> onTop;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = static_cast<QWidget *>(watched);
            if (event->type() == QEvent::Show && !onTop && widget->windowHandle())
                onTop = widget->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            return false;
        }
    } firstShow;
    window()->installEventFilter(&firstShow);
    app->didFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    ASSERT_TRUE(firstShow.onTop.has_value());
    EXPECT_TRUE(*firstShow.onTop);
    EXPECT_TRUE(window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));

    const struct {
        const char *text;
        int mainMenu;
        bool checked;
    } marks[] = {
        {"Toujours au premier plan", 3, true},
        {"Neige qui tombe", 3, false},
        {"Bruitages", 3, true},
        {"Baguette magique (copier = découper)", 3, true},
    };
    for (const auto &mark : marks) {
        const QString text = QString::fromUtf8(mark.text);
        ASSERT_TRUE(mainItem(mark.mainMenu, text)) << mark.text;
        ASSERT_TRUE(statusItem(text)) << mark.text;
        EXPECT_EQ(mainItem(mark.mainMenu, text)->isChecked(), mark.checked) << mark.text;
        EXPECT_EQ(statusItem(text)->isChecked(), mark.checked) << mark.text;
    }
    EXPECT_TRUE(services->clipboardWatcher().isPolling());

    // Later changes follow the preference itself, whoever makes it.
    services->preferences().setPinned(false);
    EXPECT_FALSE(window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window()->isVisible());
    services->preferences().setMagicClipboard(false);
    EXPECT_FALSE(statusItem(QStringLiteral("Baguette magique (copier = découper)"))->isChecked());
    EXPECT_FALSE(services->clipboardWatcher().isPolling());
}

TEST_F(Launched, TheFirstLaunchOnAnEmptySheetShowsTheTourLater)
{
    launch();
    Tutorial &tour = services->tutorial();
    EXPECT_TRUE(tour.seen());
    EXPECT_TRUE(userSettings().value(Tutorial::seenKey()).toBool());
    EXPECT_FALSE(tour.isVisible()) << "not at once";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return tour.isVisible(); }, 5000));
}

TEST_F(Launched, AFirstLaunchOnASheetWithWorkOnlyMarksTheTourSeen)
{
    build();
    store().addSticker(StickerKind::star);
    app->didFinishLaunching();
    Tutorial &tour = services->tutorial();
    EXPECT_TRUE(tour.seen());
    QTest::qWait(1500);
    EXPECT_FALSE(tour.isVisible());
}

// A picture as a browser copies it: PNG bytes.
QMimeData *copiedPicture()
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(30, 20, 60, 50, QColor(200, 30, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    return data;
}

TEST_F(Launched, TheWandBringsACopiedPictureOntoAHiddenSheetWithoutTakingTheFocus)
{
    launch({{QStringLiteral("baguetteMagique"), true}});
    hideSheet();
    ASSERT_EQ(statusMenu()->actions().first()->text(), QStringLiteral("Sortir ma liste"));
    ASSERT_TRUE(store().list().items.empty());

    // Text only: nothing at all.
    QGuiApplication::clipboard()->setText(QStringLiteral("bonjour"));
    services->clipboardWatcher().tick();
    QTest::qWait(200);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(store().toast());
    EXPECT_TRUE(store().list().items.empty());

    // A picture: a gift on a free spot, the sheet shown at full opacity without being activated.
    struct ShowSpy : QObject {
        std::optional<bool> quiet;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                quiet = static_cast<QWidget *>(watched)->testAttribute(Qt::WA_ShowWithoutActivating);
            return false;
        }
    } showSpy;
    window()->installEventFilter(&showSpy);
    QGuiApplication::clipboard()->setMimeData(copiedPicture());
    services->clipboardWatcher().tick();
    EXPECT_TRUE(window()->isVisible());
    ASSERT_TRUE(showSpy.quiet.has_value());
    EXPECT_TRUE(*showSpy.quiet);
    QTest::qWait(50);
    EXPECT_NE(QApplication::activeWindow(), window());
    EXPECT_EQ(window()->rootView()->root()->opacity(), 1.0);
    EXPECT_EQ(statusMenu()->actions().first()->text(), QStringLiteral("Ranger ma liste"));
    EXPECT_EQ(mainMenu(1)->actions().last()->text(), QStringLiteral("Ranger ma liste"));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !store().list().items.empty(); }, 20000));
    EXPECT_EQ(store().list().items.size(), 1u);
}

TEST_F(Launched, TheMenusOpenOnARightClickOnTheMarginAndOnF10)
{
    launch();
    QMenu *popup = MenuBuilder::popupOf(app->menuBar());
    ASSERT_EQ(popup->actions().size(), 5);
    const QRectF paper = window()->rootView()->placement().rect;
    ASSERT_GT(paper.left(), 8);
    QWidget *content = window()->rootView()->viewport();
    const struct {
        QPoint at;
        bool menu;
    } clicks[] = {
        {paper.center().toPoint(), false},
        {QPoint(int(paper.left()) + 4, int(paper.center().y())), false},
        {QPoint(int(paper.left()) - 6, int(paper.center().y())), true},
        {QPoint(int(paper.center().x()), int(paper.bottom()) + 6), true},
    };
    for (const auto &click : clicks) {
        QTest::mouseClick(window()->windowHandle(), Qt::RightButton, {}, content->mapTo(window(), click.at));
        EXPECT_EQ(popup->isVisible(), click.menu) << click.at.x() << "," << click.at.y();
        popup->close();
    }
    QTest::keyClick(window(), Qt::Key_F10);
    EXPECT_TRUE(popup->isVisible());
    popup->close();
}

// The list file of the open list, read from disk.
QString listOnDisk(const QString &folder)
{
    QString all;
    QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

TEST_F(Launched, QuittingRightAfterAnEditSavesIt)
{
    launch();
    app->saveWhenQuitting(*qApp);
    const QString title = QStringLiteral("Ma liste pour le traîneau");
    store().setText(ListStore::ListText::title, title);
    EXPECT_FALSE(listOnDisk(dossier.path()).contains(title)) << "the autosave waits";
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(listOnDisk(dossier.path()).contains(title));
}

} // namespace
