// Quitting while a pasted photograph is still being cut out: its gift is in the list saved at quit, or
// comes back at the next launch.
#include "App/QuitSignals.h"
#include "LaunchedFixture.h"
#include "Model/ListCoding.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

// A photograph copied in another program: its bytes, decoded once pasted.
QMimeData *copiedPhotograph()
{
    QFile file(QStringLiteral(HOLLYQUILL_PHOTOS "/dog.jpg"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/jpeg"), file.readAll());
    return data;
}

// The list files of the folder as they are on disk.
std::vector<WishList> listFiles(const QString &folder)
{
    std::vector<WishList> lists;
    const QDir dir(QDir(folder).filePath(QStringLiteral("listes")));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        lists.push_back(ListCoding::decode(file.readAll()));
    }
    return lists;
}

// The one gift of the folder's one list, with its picture beside it.
void expectOneGiftWithItsPicture(const QString &folder)
{
    const std::vector<WishList> lists = listFiles(folder);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].items.size(), 1u);
    const WishItem &gift = lists[0].items[0];
    EXPECT_FALSE(QImage(QDir(folder).filePath(QStringLiteral("Découpages/") + gift.imageFile)).isNull());
    EXPECT_GE(gift.cutPolygon.size(), 3u);
}

TEST_F(Launched, QuittingATenthOfASecondAfterPastingAPhotographSavesItsGift)
{
    launch();
    app->saveWhenQuitting(*qApp);
    QGuiApplication::clipboard()->setMimeData(copiedPhotograph());
    QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
    QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    expectOneGiftWithItsPicture(dossier.path());
}

// The death test's child runs this test again from its start, in a home of its own: it takes its
// parent's folders (the list folder and the places of rescues), where the next launch looks.
struct ParentsFolders {
    static constexpr const char *names[] = {"HOLLYQUILL_DOSSIER", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                            "XDG_RUNTIME_DIR"};
    static QByteArray parents(const char *name) { return QByteArray("HOLLYQUILL_TEST_PARENT_") + name; }

    bool child = qEnvironmentVariableIsSet(parents(names[0]).constData());
    ParentsFolders()
    {
        for (const char *name : names) {
            if (child)
                qputenv(name, qgetenv(parents(name).constData()));
            else
                qputenv(parents(name).constData(), qgetenv(name));
        }
    }
    ~ParentsFolders()
    {
        for (const char *name : names)
            qunsetenv(parents(name).constData());
    }
};

// A stop signal finds the GUI thread stuck right after the paste: the process is ended after the
// grace, and what its last words put in safety brings the gift back at the next launch.
TEST_F(Launched, AStopSignalFindingTheGuiThreadStuckAfterAPasteBringsTheGiftBackAtTheNextLaunch)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ParentsFolders folders;
    EXPECT_EXIT(
        {
            QuitSignals signals_(nullptr, std::chrono::milliseconds(300));
            launch();
            app->saveWhenQuitting(*qApp, &signals_);
            QGuiApplication::clipboard()->setMimeData(copiedPhotograph());
            QTest::keyClick(window(), Qt::Key_V, Qt::ControlModifier);
            ::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(20));
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");

    launch();
    ASSERT_EQ(store().list().items.size(), 1u);
    services->storage().files().flush();
    expectOneGiftWithItsPicture(dossier.path());
}

} // namespace
