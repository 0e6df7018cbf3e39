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
#include "../Model/ModelSamples.h"
#include "Views/Sheet/SheetContext.h"
#include "Views/Gift/LabelEditor.h"
#include "Views/RootView.h"
#include "Views/Tutorial/Tutorial.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QShortcutEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "BundleInfo.h"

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
        services->storage().save(list);
        services->storage().setCurrentID(list.id);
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

// Counts the shortcuts the window's actions receive, and keeps their commands from running.
struct ShortcutSpy : QObject {
    QStringList fired;
    int ambiguous = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        if (static_cast<QShortcutEvent *>(event)->isAmbiguous())
            ++ambiguous;
        else
            fired << static_cast<QAction *>(watched)->text();
        return true;
    }
};

TEST_F(Launched, EveryShortcutOfTheSheetWindowFiresOneItem)
{
    launch();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    store().addSticker(StickerKind::star); // something to undo
    ShortcutSpy spy;
    QList<QAction *> actions = window()->findChildren<QAction *>();
    actions << statusMenu()->actions();
    for (QAction *action : actions)
        action->installEventFilter(&spy);

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *item; // none when no item takes it
    } keys[] = {
        {Qt::Key_H, ctrl, "Masquer"},
        {Qt::Key_H, ctrlAlt, nullptr}, // "Masquer les autres" has no counterpart here
        {Qt::Key_Q, ctrl, "Quitter"},
        {Qt::Key_N, ctrl, "Nouvelle liste…"},
        {Qt::Key_O, ctrl, "Ajouter une image…"},
        {Qt::Key_V, ctrlShift, "Coller une image"},
        {Qt::Key_E, ctrl, "Envoyer ma liste…"},
        {Qt::Key_S, ctrl, "Enregistrer en image (PNG)…"},
        {Qt::Key_S, ctrlShift, "Enregistrer en PDF…"},
        {Qt::Key_C, ctrlShift, "Copier l'image de la liste"},
        {Qt::Key_P, ctrl, "Imprimer…"},
        {Qt::Key_W, ctrl, "Ranger ma liste"},
        {Qt::Key_Z, ctrl, "Annuler"},
        {Qt::Key_Z, ctrlShift, nullptr}, // nothing to redo
        {Qt::Key_X, ctrl, nullptr},      // cut, copy and select all need a text field
        {Qt::Key_C, ctrl, nullptr},
        {Qt::Key_A, ctrl, nullptr},
        {Qt::Key_T, ctrlAlt, "Toujours au premier plan"},
        {Qt::Key_M, ctrlAlt, "Baguette magique (copier = découper)"},
        {Qt::Key_Question, ctrl, "Comment ça marche ?"},
        {Qt::Key_F10, Qt::NoModifier, ""}, // the popup's key, an item without a title
    };
    for (const auto &k : keys) {
        spy.fired.clear();
        QTest::keyClick(window(), k.key, k.modifiers);
        const QStringList expected = k.item ? QStringList{QString::fromUtf8(k.item)} : QStringList{};
        EXPECT_EQ(spy.fired, expected) << QKeySequence(k.key | k.modifiers).toString().toStdString();
    }
    EXPECT_EQ(spy.ambiguous, 0);

    // Ctrl+V is the sheet's own key: a picture paste, here on an empty clipboard.
    QGuiApplication::clipboard()->clear();
    spy.fired.clear();
    QTest::keyClick(window(), Qt::Key_V, ctrl);
    EXPECT_TRUE(spy.fired.isEmpty());
    ASSERT_TRUE(store().toast());
    EXPECT_EQ(store().toast()->text, Commands::emptyClipboardToast());
}

TEST_F(Launched, TheSheetKeysLeaveTheLabelEditorAlone)
{
    WishList list = WishList::makeNew();
    list.items.push_back(ModelSamples::gift("00000000-0000-0000-0000-000000000001", QStringLiteral("Luge")));
    list.items.back().center = {300, 400};
    list.items.back().link = QStringLiteral("https://example.org/luge");
    const QUuid id = list.items.back().id;
    buildOn(list);
    app->didFinishLaunching();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    store().select(id);
    const auto centre = [this] { return store().list().items.front().center; };
    QTest::keyClick(window(), Qt::Key_Right);
    ASSERT_EQ(centre(), (Point{302, 400})) << "the sheet's arrows move the selected gift";

    // The label editor is a window of its own: its field keeps every key.
    app->sheet().context().editLabel(id, QRect(window()->mapToGlobal(QPoint(100, 100)), QSize(80, 80)));
    QWidget *editor = nullptr;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        editor = QApplication::activePopupWidget();
        return editor && editor->isVisible() && editor->focusWidget();
    }));
    auto *field = qobject_cast<QLineEdit *>(editor->focusWidget());
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->window(), editor);
    QGuiApplication::clipboard()->setText(QStringLiteral(" rouge"));
    field->setText(QStringLiteral("Luge"));
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Lu rouge"));
    // Nor are they the sheet's on the editor's button.
    auto *labels = qobject_cast<LabelEditor *>(editor);
    ASSERT_NE(labels, nullptr);
    labels->openButton()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), labels->openButton());
    QTest::keyClick(labels->openButton(), Qt::Key_Left);
    QTest::keyClick(labels->openButton(), Qt::Key_Delete);
    EXPECT_EQ(centre(), (Point{302, 400}));
    ASSERT_EQ(store().list().items.size(), 1u);
    EXPECT_EQ(store().selection(), std::optional<QUuid>(id));
    EXPECT_FALSE(store().toast());
}

TEST_F(Launched, AboutShowsTheNameAndTheVersion)
{
    launch();
    QString title;
    QString text;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                title = box->windowTitle();
                text = box->text() + QLatin1Char('\n') + box->informativeText();
                box->accept();
            }
        }
    });
    closer.start();
    app->commands().showAbout();
    closer.stop();
    EXPECT_EQ(title, QStringLiteral("À propos de Hollyquill"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Hollyquill ") + QString::fromUtf8(BundleInfo::version)))
        << text.toStdString();
    EXPECT_FALSE(QString::fromUtf8(BundleInfo::version).isEmpty());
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
