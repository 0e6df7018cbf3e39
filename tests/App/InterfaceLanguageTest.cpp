// The application started as main() starts it, its string table installed before the sheet is built.
// The test programs run under LC_ALL=C.UTF-8, a locale that names no language: the interface falls
// back to French, and its dates and prices must follow it.
#include "LaunchedFixture.h"

#include "LocalHttpServer.h"
#include "Support/Langue.h"
#include "Views/Popovers/LibraryRow.h"
#include "Views/Popovers/LibraryView.h"
#include "Views/RootView.h"
#include "Views/Toolbar/SheetToolbar.h"
#include "Views/Toolbar/ToolItem.h"

#include <QApplication>
#include <QBuffer>
#include <QMimeData>
#include <QTranslator>

#include <map>

namespace {

// Fixture that goes through the start-up order by hand. start() sets services, table and app in
// turn, and TearDown() undoes the language part, so a test calls start() before it uses window()
// or store().
struct StartedLikeMain : Launched {
    // Copied when the fixture is constructed, before start() can change the default locale.
    QLocale before = QLocale();
    std::unique_ptr<QTranslator> table;

    void TearDown() override
    {
        Launched::TearDown();
        // Deleting a QTranslator also removes it from the application. The default locale is
        // shared by the whole process, so it is put back for the tests that follow.
        table.reset();
        QLocale::setDefault(before);
    }

    // Services, then the string table, then the application, as main() does.
    void start(const std::function<void(Services &)> &before = {})
    {
        services = std::make_unique<Services>();
        services->settings().setValue(QStringLiteral("tutoVu"), true);
        // The parameter hides the member of the same name. The callback runs before the
        // application exists, so the lists it saves are already there when the application is
        // built.
        if (before)
            before(*services);
        table.reset(Langue::installerTraduction(services->settings()));
        ASSERT_TRUE(table);
        app = std::make_unique<Application>(*services);
        finishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
};

// A list saved `age` seconds ago.
WishList savedAgo(Storage &storage, const QString &title, qint64 age)
{
    WishList list = WishList::makeNew();
    list.title = title;
    storage.files().save(list);
    // The file must be written before its time is changed: a save finishing later would bring the
    // time back to now.
    storage.files().flush();
    QFile file(storage.folders().listPath(list.id));
    // ReadWrite keeps the content, and setFileTime() needs the file open. EXPECT is used because
    // ASSERT cannot leave a function that returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) &&
                file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    return list;
}

TEST_F(StartedLikeMain, MyListsTellsWhenInTheInterfacesLanguage)
{
    start([](Services &s) {
        // Ages sit just past a whole unit, so the few seconds a launch takes do not change the
        // text: 65 s is one minute and 5 s, 125 s two minutes and 5 s.
        savedAgo(s.storage(), QStringLiteral("Luge"), 65);
        savedAgo(s.storage(), QStringLiteral("Train"), 125);
        savedAgo(s.storage(), QStringLiteral("Poupée"), 3 * 86400 + 60);
        s.storage().record().set(savedAgo(s.storage(), QStringLiteral("Ma liste"), 0).id);
    });
    auto *bar = qobject_cast<SheetToolbar *>(window()->rootView()->toolbar());
    ASSERT_TRUE(bar);
    ASSERT_TRUE(TestSupport::waitUntil([bar] { return bar->effectiveOpacity() == 1; }));
    // The tool's centre is in global coordinates, while the click needs window ones.
    const QPoint tool = bar->tool(QStringLiteral("square.stack.fill"))->globalRect().center();
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, window()->mapFromGlobal(tool));
    LibraryView *library = nullptr;
    // The popup is looked up afresh on each try. The four rows awaited include the current list.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        QWidget *popup = QApplication::activePopupWidget();
        library = popup ? popup->findChild<LibraryView *>() : nullptr;
        return library && library->rows().size() == 4;
    }));

    std::map<std::string, std::string> dates;
    for (const LibraryRow *row : library->rows()) {
        if (!row->isCurrent()) // saved again as the library opens
            dates[row->titleText().toStdString()] = row->dateText().toStdString();
    }
    const std::map<std::string, std::string> french{
        {"Luge", "il y a 1 minute"}, // one, not "1 minutes"
        {"Train", "il y a 2 minutes"},
        {"Poupée", "il y a 3 jours"},
    };
    EXPECT_EQ(dates, french);
}

TEST_F(StartedLikeMain, APastedShopPageGivesItsPriceInTheInterfacesLanguage)
{
    start();
    LocalHttpServer server;
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The temporary painter ends with this statement, so the picture is finished before it is
    // saved.
    QPainter(&picture).fillRect(50, 30, 60, 60, Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    server.route("/robot.png", LocalHttpServer::ok("image/png", png));
    server.route("/robot", LocalHttpServer::ok("text/html",
                                               "<html><head><title>Robot</title>"
                                               "<meta property=\"og:image\" content=\"/robot.png\">"
                                               "<meta property=\"product:price:amount\" content=\"19.90\">"
                                               "<meta property=\"product:price:currency\" content=\"EUR\">"
                                               "</head><body>Un robot.</body></html>"));

    auto *address = new QMimeData;
    address->setText(server.url(QStringLiteral("/robot")).toString());
    // The clipboard takes ownership of the object.
    QGuiApplication::clipboard()->setMimeData(address);
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return store().list().items.size() == 1; }, 10000));
    // The page's "19.90" and "EUR" come out with a comma, a no-break space and the euro sign.
    EXPECT_EQ(store().list().items.front().price.toStdString(), "19,90\u00a0€");
}

} // namespace
