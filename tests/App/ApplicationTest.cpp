// The whole application in this process: start-up, bindings, magic paste, sync, quitting.
#include "LaunchedFixture.h"

#include "Import/ClipboardWatcher.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Platform/Clock.h"
#include "Support/SerialQueue.h"
#include "Views/RootView.h"
#include "Views/Tutorial/Tutorial.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QWindow>

namespace {

// The test stops between build() and finishLaunching() to put a filter on the window, so it sees
// the state at the very first show and not one corrected afterwards. It then checks that both
// menus and the window follow later changes of the preferences.
TEST_F(Launched, StoredPreferencesSetTheCheckMarksAndTheLevelBeforeTheFirstShow)
{
    build({{QStringLiteral("premierPlan"), true},
           {QStringLiteral("neige"), false},
           {QStringLiteral("bruitages"), true},
           {QStringLiteral("baguetteMagique"), true}});
    // What the window system is told when the window first shows.
    struct FirstShow : QObject {
        // Empty until a show is seen, so "never shown" and "shown without the flag" stay two
        // different failures.
        std::optional<bool> onTop;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // The cast holds because this filter is installed on the main window alone, which is a
            // widget.
            auto *widget = static_cast<QWidget *>(watched);
            // The flag is read from the QWindow, which is what the platform gets, not from the
            // widget's own flags. Once onTop has a value, later shows no longer change it.
            if (event->type() == QEvent::Show && !onTop && widget->windowHandle())
                onTop = widget->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            return false;
        }
    } firstShow;
    // Has to come before finishLaunching(): a filter added later would miss the first show.
    window()->installEventFilter(&firstShow);
    finishLaunching();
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
        // Asserted before the pointers are used below: a renamed or missing menu item ends the
        // test with its label instead of dereferencing null.
        ASSERT_TRUE(mainItem(mark.mainMenu, text)) << mark.text;
        ASSERT_TRUE(statusItem(text)) << mark.text;
        EXPECT_EQ(mainItem(mark.mainMenu, text)->isChecked(), mark.checked) << mark.text;
        EXPECT_EQ(statusItem(text)->isChecked(), mark.checked) << mark.text;
    }
    EXPECT_TRUE(services->clipboardWatcher().isPolling());

    // Later changes follow the preference itself, whoever makes it.
    services->preferences().setPinned(false);
    EXPECT_FALSE(window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a visible widget when its window flags are changed through the widget, so unpinning
    // must leave the sheet on screen.
    EXPECT_TRUE(window()->isVisible());
    services->preferences().setMagicClipboard(false);
    EXPECT_FALSE(statusItem(QStringLiteral("Baguette magique (copier = découper)"))->isChecked());
    EXPECT_FALSE(services->clipboardWatcher().isPolling());
}

TEST_F(Launched, TheFirstLaunchOnAnEmptySheetShowsTheTourLater)
{
    launch();
    Tutorial &tour = services->tutorial();
    // Seen is set, and written to the settings, during launch and not when the tour appears.
    // Quitting in between therefore still counts as a first launch done.
    EXPECT_TRUE(tour.seen());
    EXPECT_TRUE(userSettings().value(Tutorial::seenKey()).toBool());
    EXPECT_FALSE(tour.isVisible()) << "not at once";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return tour.isVisible(); }, 5000));
}

TEST_F(Launched, AFirstLaunchOnASheetWithWorkOnlyMarksTheTourSeen)
{
    build();
    // The sticker has to be there before finishLaunching(), since the launch is where an empty
    // sheet and one with work part ways.
    store().addSticker(StickerKind::star);
    finishLaunching();
    Tutorial &tour = services->tutorial();
    EXPECT_TRUE(tour.seen());
    // Something that must not happen can only be checked by letting time pass: the event loop runs
    // for 1.5 s, so a tour due in that time would show.
    QTest::qWait(1500);
    EXPECT_FALSE(tour.isVisible());
}

// A picture as a browser copies it: PNG bytes.
QMimeData *copiedPicture()
{
    // An opaque 120×90 white picture with a 60×50 red block starting at (30, 20): that leaves 30
    // pixels of white at left and right and 20 above and below.
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary painter ends with this statement, so it no longer holds the image when it is
    // saved.
    QPainter(&image).fillRect(30, 20, 60, 50, QColor(200, 30, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Has no parent: the clipboard takes ownership in setMimeData(), so the caller must hand it
    // over and not delete it.
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    return data;
}

TEST_F(Launched, TheWandBringsACopiedPictureOntoAHiddenSheetWithoutTakingTheFocus)
{
    launch({{QStringLiteral("baguetteMagique"), true}});
    hideSheet();
    // The first status item reads "Sortir" while the sheet is hidden and "Ranger" while it is
    // shown, so its text proves the starting state here and the change further down.
    ASSERT_EQ(statusMenu()->actions().first()->text(), QStringLiteral("Sortir ma liste"));
    ASSERT_TRUE(store().list().items.empty());

    // Text only: nothing at all.
    QGuiApplication::clipboard()->setText(QStringLiteral("bonjour"));
    // Called by hand so that the test doesn't depend on the polling interval. The wait after it
    // gives queued work time to show up.
    services->clipboardWatcher().tick();
    QTest::qWait(200);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(store().toast());
    EXPECT_TRUE(store().list().items.empty());

    // A picture: a gift on a free spot, the sheet shown at full opacity without being activated.
    struct ShowSpy : QObject {
        // Read during the Show event itself, because the attribute may be set for that one show
        // and be gone by the time the test looks.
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
    // The sheet is visible as soon as tick() returns, while the gift arrives later, which is why
    // only the gift is waited for.
    EXPECT_TRUE(window()->isVisible());
    ASSERT_TRUE(showSpy.quiet.has_value());
    EXPECT_TRUE(*showSpy.quiet);
    // Activation is reported by the window system through events, so the loop has to run before
    // its absence means anything.
    QTest::qWait(50);
    EXPECT_NE(QApplication::activeWindow(), window());
    EXPECT_EQ(window()->rootView()->root()->opacity(), 1.0);
    EXPECT_EQ(statusMenu()->actions().first()->text(), QStringLiteral("Ranger ma liste"));
    EXPECT_EQ(mainMenu(1)->actions().last()->text(), QStringLiteral("Ranger ma liste"));
    // The limit is generous because the picture goes through the real import here, not a fake one.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !store().list().items.empty(); }, 20000));
    EXPECT_EQ(store().list().items.size(), 1u);
}

TEST_F(Launched, AListChangedByAnotherProgramComesOntoTheSheet)
{
    launch();
    // Already active: only the folder watcher can tell.
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    ASSERT_TRUE(TestSupport::waitUntil([] { return qGuiApp->applicationState() == Qt::ApplicationActive; }));
    QTest::qWait(100);
    // A copy of the open list with only the title changed, so what is saved elsewhere stands for
    // the same list and not for a new one.
    WishList changed = store().list();
    changed.title = QStringLiteral("Écrite ailleurs");
    // Another program: its own settings and clock.
    QSettings otherSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                            QStringLiteral("Hollyquill"));
    // The same configuration as the application's own storage, so that both work on the same
    // folder.
    Storage::Settings configuration = Services::storageSettings();
    Storage::Parts storageParts;
    storageParts.settings = &otherSettings;
    storageParts.clock = std::make_shared<SystemClock>();
    // The parts keep plain pointers to the settings and the writer. Both are declared before the
    // second storage and so are destroyed after it.
    SerialQueue otherWriter;
    storageParts.writer = &otherWriter;
    Storage elsewhere(configuration, storageParts);
    elsewhere.files().save(changed);
    EXPECT_TRUE(TestSupport::waitUntil([this] { return store().list().title == QStringLiteral("Écrite ailleurs"); },
                                       10000));
}

// The list file of the open list, read from disk.
QString listOnDisk(const QString &folder)
{
    QString all;
    QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that can't be opened is left out. The contents of the others are joined in no set
        // order, which is enough for a search with contains().
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}

TEST_F(Launched, QuittingRightAfterAnEditSavesIt)
{
    launch();
    // Ties the save to the application's quitting, so the event loop below really has to run and
    // end.
    app->saveWhenQuitting(*qApp);
    const QString title = QStringLiteral("Ma liste pour le traîneau");
    store().setText(ListStore::ListText::title, title);
    EXPECT_FALSE(listOnDisk(dossier.path()).contains(title)) << "the autosave waits";
    // exit() does nothing before a loop is running, so it is queued and takes effect as soon as
    // exec() starts.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(listOnDisk(dossier.path()).contains(title));
}
} // namespace

namespace {

// Counts the paints of the widget it watches.
class PaintCount final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a paint and 0 for other events. Returning false lets the
        // widget still handle them.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

TEST_F(Launched, WorkForAfterTheFirstFrameWaitsForItsPaint)
{
    build();
    PaintCount count;
    // The viewport receives the paint events of the view's content, so the counter goes there and
    // not on the view itself.
    window()->rootView()->viewport()->installEventFilter(&count);
    std::vector<int> paintsSeen;
    // Keeps the number of paints at the moment the work runs: a 0 would mean that it ran before
    // the first frame was drawn.
    app->afterFirstFrame([&] { paintsSeen.push_back(count.paints); });
    app->didFinishLaunching();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !paintsSeen.empty(); }));
    EXPECT_GE(paintsSeen.front(), 1);
    // Asked later, it comes soon, never inside the call.
    app->afterFirstFrame([&] { paintsSeen.push_back(-1); });
    // Still one entry straight after the call: the work was queued. The second entry, -1, arrives
    // only once the loop runs.
    EXPECT_EQ(paintsSeen.size(), 1U);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return paintsSeen.size() == 2; }));
}
