#include "App/DemoReport.h"
#include "App/LayoutProbe.h"
#include "App/QuitSignals.h"
#include "App/SingleInstance.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <thread>

namespace {

struct ProbeCase {
    QRectF window;
    QRectF screen;
    double sheetX, sheetY, scale, barX, barY;
};

TEST(LayoutProbe, NineValuesFromTheFrames)
{
    const ProbeCase cases[] = {
        // The offscreen screen with the computed frame.
        {{234, 10, 526, 737}, {0, 0, 800, 800}, 262, 32, 470.0 / 600, 497, 10 + 1.4133333333333333 * 470 + 20},
        // A window on a screen above the first one: y is negative.
        {{1500, -900, 526, 737}, {0, 0, 1440, 900}, 1528, -878, 470.0 / 600, 1763,
         -900 + 1.4133333333333333 * 470 + 20},
        // Too small: the sheet keeps its 120-point floor.
        {{0, 0, 100, 100}, {0, 0, 800, 800}, -10, 22, 0.2, 50, 1.4133333333333333 * 120 + 20},
        // A first screen that does not start at 0.
        {{100, 150, 656, 920}, {0, 50, 1000, 1000}, 128, 122, 600.0 / 600, 428, 100 + 1.4133333333333333 * 600 + 20},
    };
    for (const ProbeCase &c : cases) {
        const QJsonObject o = LayoutProbe::positions(c.window, c.screen);
        EXPECT_EQ(o.size(), 9);
        EXPECT_DOUBLE_EQ(o.value("fenetreX").toDouble(), c.window.x());
        EXPECT_DOUBLE_EQ(o.value("fenetreY").toDouble(), c.window.y() - c.screen.y());
        EXPECT_DOUBLE_EQ(o.value("fenetreLargeur").toDouble(), c.window.width());
        EXPECT_DOUBLE_EQ(o.value("fenetreHauteur").toDouble(), c.window.height());
        EXPECT_NEAR(o.value("feuilleX").toDouble(), c.sheetX, 1e-9);
        EXPECT_NEAR(o.value("feuilleY").toDouble(), c.sheetY, 1e-9);
        EXPECT_NEAR(o.value("echelle").toDouble(), c.scale, 1e-12);
        EXPECT_NEAR(o.value("barreX").toDouble(), c.barX, 1e-9);
        EXPECT_NEAR(o.value("barreY").toDouble(), c.barY, 1e-9);
    }
}

TEST(LayoutProbe, WritesOnMoveAndResizeWithADotInEveryLocaleAndNothingWithoutAPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("positions.json");
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(40, 50, 526, 737);
    window.show();
    LayoutProbe probe(path, &window);
    probe.writeNow();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    EXPECT_TRUE(first.contains("0.78333")) << first.constData();
    EXPECT_EQ(QJsonDocument::fromJson(first).object().value("fenetreX").toDouble(), 40);

    window.move(300, 60);
    QCoreApplication::processEvents();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value("fenetreX").toDouble(), 300);
    file.close();
    std::setlocale(LC_NUMERIC, "C");

    QWidget other;
    LayoutProbe silent(QString(), &other);
    silent.writeNow();
    other.move(10, 10);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(LayoutProbe::write(dir.filePath("missing/folder/p.json"), {0, 0, 10, 10}, {0, 0, 10, 10}));
    // A folder named through a link is followed.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("disque")));
    ASSERT_TRUE(QFile::link(dir.filePath("disque"), dir.filePath("lien")));
    EXPECT_TRUE(LayoutProbe::write(dir.filePath("lien/p.json"), {0, 0, 10, 10}, {0, 0, 10, 10}));
    EXPECT_TRUE(QFile::exists(dir.filePath("disque/p.json")));
}

TEST(SingleInstance, ASecondLaunchAsksTheFirstToShowAndOtherWordsAreIgnored)
{
    QTemporaryDir folder;
    const QString name = SingleInstance::serverName(folder.path());
    EXPECT_NE(name, SingleInstance::serverName(folder.path() + "/other"));
    EXPECT_EQ(name, SingleInstance::serverName(folder.path() + "/./"));
    // Never in the shared temporary folder, where another user could hold the name.
    ASSERT_TRUE(QDir::isAbsolutePath(name));
    EXPECT_FALSE(name.startsWith(QDir::tempPath() + "/hollyquill"));
    EXPECT_EQ(QFileInfo(QFileInfo(name).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_FALSE(SingleInstance::askRunningToShow(name, 200));

    SingleInstance first;
    ASSERT_TRUE(first.listen(name));
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    QLocalSocket stranger;
    stranger.connectToServer(name);
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("/etc/passwd");
    stranger.flush();
    TestSupport::waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 2000);
    EXPECT_EQ(shows.count(), 0);

    // The asking side blocks; the listening side answers from the event loop of this thread, so ask
    // from a socket driven by the loop instead.
    QLocalSocket asker;
    asker.connectToServer(name, QIODevice::WriteOnly);
    ASSERT_TRUE(asker.waitForConnected(1000));
    asker.write(SingleInstance::showWord);
    asker.flush();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shows.count() == 1; }, 2000));

    // A second listener on the same name is refused while the first answers.
    SingleInstance second;
    EXPECT_FALSE(second.listen(name));
}

// The storage follows links to its folder, so the guard does too: a folder reached through a link,
// or not made yet under a linked one, is the same folder, and a launch there finds the running copy.
TEST(SingleInstance, AFolderReachedThroughALinkIsTheSameFolder)
{
    QTemporaryDir root;
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("vrai/dossier")));
    ASSERT_TRUE(QFile::link(top.filePath("vrai"), top.filePath("lien")));
    ASSERT_TRUE(QFile::link(top.filePath("vrai/dossier"), top.filePath("raccourci")));
    const auto nameOf = [&top](const char *folder) {
        return SingleInstance::serverName(top.filePath(QString::fromUtf8(folder))).toStdString();
    };
    const QString name = SingleInstance::serverName(top.filePath("vrai/dossier"));
    for (const char *other : {"lien/dossier", "raccourci", "lien/./dossier/", "raccourci/../dossier"})
        EXPECT_EQ(nameOf(other), name.toStdString()) << other;
    EXPECT_EQ(nameOf("lien/pas-encore/dedans"), nameOf("vrai/pas-encore/dedans"));
    EXPECT_NE(nameOf("vrai/pas-encore"), name.toStdString());

    SingleInstance first;
    ASSERT_TRUE(first.listen(name));
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    QLocalSocket asker;
    asker.connectToServer(SingleInstance::serverName(top.filePath("lien/dossier")), QIODevice::WriteOnly);
    ASSERT_TRUE(asker.waitForConnected(1000));
    asker.write(SingleInstance::showWord);
    asker.flush();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shows.count() == 1; }, 2000));
    SingleInstance second;
    EXPECT_FALSE(second.listen(SingleInstance::serverName(top.filePath("raccourci"))));
}

// A folder mounted a second time elsewhere (a bind mount) is the same folder under another real path:
// the guard knows it by the folder itself, so a launch there finds the running copy.
TEST(SingleInstance, AFolderMountedElsewhereIsTheSameFolder)
{
    if (!TestSupport::hasPrivateMounts())
        GTEST_SKIP() << "no mount namespace of its own (not run as root)";
    QTemporaryDir root;
    const QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("vrai/dossier")));
    ASSERT_TRUE(top.mkpath(QStringLiteral("monte")));
    const QByteArray from = QFile::encodeName(top.filePath("vrai"));
    const QByteArray to = QFile::encodeName(top.filePath("monte"));
    ASSERT_EQ(::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    const auto unmount = qScopeGuard([&] { ::umount2(to.constData(), MNT_DETACH); });
    const auto nameOf = [&top](const char *folder) {
        return SingleInstance::serverName(top.filePath(QString::fromUtf8(folder))).toStdString();
    };
    EXPECT_EQ(nameOf("monte/dossier"), nameOf("vrai/dossier"));
    EXPECT_EQ(nameOf("monte/pas-encore"), nameOf("vrai/pas-encore"));
    EXPECT_NE(nameOf("monte/pas-encore"), nameOf("vrai/dossier"));
    EXPECT_NE(nameOf("monte"), nameOf("vrai/dossier"));
}

TEST(QuitSignals, ATerminationSignalReachesTheLoop)
{
    QuitSignals signals_(nullptr, std::chrono::minutes(1)); // the test's process is not ended
    ASSERT_TRUE(signals_.isInstalled());
    // Not the quit itself: the test's loop goes on.
    QObject::disconnect(&signals_, &QuitSignals::received, qApp, nullptr);
    QSignalSpy received(&signals_, &QuitSignals::received);
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return received.count() == 1; }, 2000));
    EXPECT_EQ(received.value(0).value(0).toInt(), SIGHUP);
}

// The GUI thread never gets back to its loop (a list being read or shown): the process still ends
// soon after the signal, of that signal.
TEST(QuitSignals, AStopSignalEndsTheProcessWhileTheGuiThreadIsBusy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QElapsedTimer took;
    took.start();
    EXPECT_EXIT(
        {
            QuitSignals signals_;
            ::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(20));
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_LT(took.elapsed(), 10000);
}

// The quit's own save is never cut, however slow (a disk whose fsync takes seconds): the watch waits for
// it, then gives the grace again. A GUI thread stuck in anything else is ended after the grace, once the
// last words (what is unsaved put in safety) are said.
TEST(QuitSignals, ASaveUnderWayIsWaitedForAndAStuckThreadSaysItsLastWords)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitSignals signals_(nullptr, std::chrono::milliseconds(300));
            signals_.setSaving(true);
            ::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            signals_.setSaving(false);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child runs this test again from its start, in a home of its own: it writes where the parent's
    // folder is.
    QTemporaryDir folder;
    if (!qEnvironmentVariableIsSet("HOLLYQUILL_TEST_DERNIERS_MOTS"))
        qputenv("HOLLYQUILL_TEST_DERNIERS_MOTS", QFile::encodeName(folder.filePath(QStringLiteral("derniers-mots"))));
    const QString said = qEnvironmentVariable("HOLLYQUILL_TEST_DERNIERS_MOTS");
    EXPECT_EXIT(
        {
            QuitSignals signals_(nullptr, std::chrono::milliseconds(300));
            signals_.setLastWords([said] {
                QFile file(said);
                if (file.open(QIODevice::WriteOnly))
                    file.write("mis à l'abri");
            });
            ::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(20));
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(QFile::exists(said));
}

// A save that begins and ends within the grace gives the rest of the quit the grace again: it is the quit
// under way, not a GUI thread stuck in work (a launch's frame, then the save, then the teardown).
TEST(QuitSignals, TheGraceStartsAgainAfterASaveThatEndedWithinIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitSignals signals_(nullptr, std::chrono::milliseconds(600));
            ::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a frame being painted
            signals_.setSaving(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            signals_.setSaving(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(400)); // the teardown
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DemoReport, HintsPathsAndNumbers)
{
    struct Hint {
        QString path;
        std::optional<QString> title, price;
    };
    const Hint hints[] = {
        {"/x/Velo__49 €.png", QString("Velo"), QString("49 €")},
        {"__12 €.png", std::nullopt, QString("12 €")},
        {"Robot.png", QString("Robot"), std::nullopt},
        {"Train__.png", QString("Train"), QString("")},
        {"a__b__c.jpeg", QString("a"), QString("b")},
        {"ours.en.peluche.png", QString("ours.en.peluche"), std::nullopt},
    };
    for (const Hint &h : hints) {
        const ImageIntake::Hints got = DemoReport::hintsFrom(h.path);
        EXPECT_EQ(got.title, h.title) << h.path.toStdString();
        EXPECT_EQ(got.price, h.price) << h.path.toStdString();
        EXPECT_FALSE(got.link);
    }
    EXPECT_EQ(DemoReport::picturePaths("a.png::b.png:"), QStringList({"a.png", "b.png"}));
    EXPECT_TRUE(DemoReport::picturePaths("").isEmpty());

    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(DemoReport::fixed(1.5, 1), "1.5");
    EXPECT_EQ(DemoReport::fixed(2.5, 0), "2");
    EXPECT_EQ(DemoReport::fixed(3.5, 0), "4");
    EXPECT_EQ(DemoReport::fixed(0.125, 2), "0.12");
    std::setlocale(LC_NUMERIC, "C");
}

TEST(DemoReport, GiftLine)
{
    WishItem gift;
    gift.title = "Vélo %1";
    gift.price = "49 €";
    gift.cutPolygon = {{0.1, 0.2}, {0.9, 0.25}, {0.5, 0.95}};
    gift.width = 180;
    gift.imageAspect = 0.8;
    EXPECT_EQ(DemoReport::giftLine(gift),
              QString("• Vélo %1 49 € : 3 points de découpe, cadre 0.80×0.75, 180×225 sur la feuille"));
    WishItem bare;
    bare.width = 100;
    bare.imageAspect = 0.01;
    EXPECT_EQ(DemoReport::giftLine(bare),
              QString("• (sans nom)  : 0 points de découpe, cadre 0.00×0.00, 100×2000 sur la feuille"));
}

} // namespace
