#include "Platform/DesktopServices.h"

#include "PrivateBus.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// org.freedesktop.FileManager1 on the bus: records the items it was asked to show.
class FakeFileManager final : public QDBusVirtualObject {
public:
    QStringList shown;
    QString startupId;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1") ||
            message.member() != QLatin1String("ShowItems"))
            return false;
        shown = message.arguments().value(0).toStringList();
        startupId = message.arguments().value(1).toString();
        connection.send(message.createReply());
        return true;
    }
};

// The e-mail portal: answers its version and records a new e-mail with its attachments' bytes.
class FakeEmailPortal final : public QDBusVirtualObject {
public:
    QString body;
    QList<QByteArray> attachments;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QList<QVariant> args = message.arguments();
        if (message.member() == QLatin1String("Get") &&
            args.value(0).toString() == QLatin1String("org.freedesktop.portal.Email")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(4)))));
            return true;
        }
        if (message.interface() != QLatin1String("org.freedesktop.portal.Email") ||
            message.member() != QLatin1String("ComposeEmail"))
            return false;
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(1));
        body = options.value(QStringLiteral("body")).toString();
        const auto fds = qdbus_cast<QList<QDBusUnixFileDescriptor>>(options.value(QStringLiteral("attachment_fds")));
        for (const QDBusUnixFileDescriptor &fd : fds) {
            QByteArray bytes(4096, '\0');
            const ssize_t n = ::pread(fd.fileDescriptor(), bytes.data(), size_t(bytes.size()), 0);
            attachments << bytes.left(int(std::max<ssize_t>(n, 0)));
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/request/1")))));
        return true;
    }
};

struct Launches {
    QList<QUrl> opened;
    QList<QStringList> started; // program, then its arguments
    LinuxDesktopServices::Launcher launcher()
    {
        return {[this](const QUrl &url) {
                    opened << url;
                    return true;
                },
                [this](const QString &program, const QStringList &arguments) {
                    started << (QStringList{program} << arguments);
                    return true;
                }};
    }
};

class DesktopBus : public ::testing::Test {
protected:
    PrivateBus privateBus;
    FakeFileManager fileManager;
    FakeEmailPortal portal;
    Launches launches;
    QTemporaryDir folder;
    QString file;

    void SetUp() override
    {
        qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
        if (!PrivateBus::available())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(privateBus.start());
        file = folder.filePath(QStringLiteral("Ma liste #1 ?.png"));
        QFile png(file);
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write("image");
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(privateBus.address(), QStringLiteral("client")); }
    QDBusConnection desktopSide()
    {
        return QDBusConnection::connectToBus(privateBus.address(), QStringLiteral("desktop"));
    }

    void publishFileManager()
    {
        QDBusConnection bus = desktopSide();
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    void publishPortal()
    {
        QDBusConnection bus = desktopSide();
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
};

} // namespace

TEST_F(DesktopBus, RevealShowsTheItemInTheFileManager)
{
    publishFileManager();
    LinuxDesktopServices desktop(client(), QString(), launches.launcher());
    bool failed = false;
    desktop.reveal(file, [&failed] { failed = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    QTest::qWait(50);
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(fileManager.shown.value(0).endsWith(QStringLiteral("Ma%20liste%20%231%20%3F.png")));
    EXPECT_EQ(fileManager.startupId, QString());
    EXPECT_TRUE(launches.opened.isEmpty());
    EXPECT_FALSE(failed);
}

TEST_F(DesktopBus, WithoutAFileManagerRevealOpensTheFolder)
{
    int failures = 0;
    const auto failed = [&failures] { ++failures; };
    LinuxDesktopServices onBus(client(), QString(), launches.launcher());
    onBus.reveal(file, failed);
    LinuxDesktopServices offBus(QDBusConnection(QStringLiteral("nowhere")), QString(), launches.launcher());
    offBus.reveal(file, failed);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return launches.opened.size() == 2; }));
    EXPECT_EQ(launches.opened, (QList<QUrl>{QUrl::fromLocalFile(folder.path()), QUrl::fromLocalFile(folder.path())}));
    EXPECT_EQ(failures, 0);
}

TEST_F(DesktopBus, WithNeitherAFileManagerNorAnOpenerRevealSaysSo)
{
    // No FileManager1 on the bus, or no bus, and nothing to open a folder with (no xdg-open).
    QList<QUrl> tried;
    const LinuxDesktopServices::Launcher none{[&tried](const QUrl &url) {
                                                  tried << url;
                                                  return false;
                                              },
                                              [](const QString &, const QStringList &) { return false; }};
    int failures = 0;
    LinuxDesktopServices onBus(client(), QString(), none);
    onBus.reveal(file, [&failures] { ++failures; });
    LinuxDesktopServices offBus(QDBusConnection(QStringLiteral("nowhere")), QString(), none);
    offBus.reveal(file, [&failures] { ++failures; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return failures == 2; }));
    EXPECT_EQ(tried.size(), 2);
    EXPECT_FALSE(offBus.open(file));
}

TEST_F(DesktopBus, MailGoesThroughThePortalWithTheFileHandedOver)
{
    publishPortal();
    LinuxDesktopServices desktop(client(), QStringLiteral("/usr/bin/xdg-email"), launches.launcher());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return desktop.portalKnown(); }));
    EXPECT_TRUE(desktop.canCompose());
    const QString body = QStringLiteral("🎅 Ma liste\n\n1. Robot — 20 €");
    EXPECT_TRUE(desktop.compose(body, file));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !portal.attachments.isEmpty(); }));
    QTest::qWait(50);
    EXPECT_EQ(portal.body, body);
    EXPECT_EQ(portal.attachments, QList<QByteArray>{QByteArray("image")});
    EXPECT_TRUE(launches.started.isEmpty());
}

TEST_F(DesktopBus, WithoutThePortalMailStartsXdgEmailWithAnArgumentList)
{
    struct Case {
        const char *name;
        QString program;
        bool canCompose;
    };
    const Case cases[] = {{"installed", QStringLiteral("/usr/bin/xdg-email"), true}, {"missing", QString(), false}};
    for (const Case &c : cases) {
        launches.started.clear();
        LinuxDesktopServices desktop(client(), c.program, launches.launcher());
        EXPECT_EQ(desktop.canCompose(), c.canCompose) << c.name;
        const QString body = QStringLiteral("1. \"$(rm -rf ~)\" & --attach /etc/passwd; x");
        EXPECT_EQ(desktop.compose(body, file), c.canCompose) << c.name;
        if (c.canCompose) {
            EXPECT_EQ(launches.started, QList<QStringList>{(QStringList{c.program, QStringLiteral("--utf8"),
                                                                        QStringLiteral("--body"), body,
                                                                        QStringLiteral("--attach"), file})})
                << c.name;
        } else {
            EXPECT_TRUE(launches.started.isEmpty()) << c.name;
        }
    }
}

TEST_F(DesktopBus, ThePortalIsAskedForOnceWithoutWaitingAndAbsentUntilItAnswers)
{
    publishPortal();
    LinuxDesktopServices desktop(client(), QString(), launches.launcher());
    // No answer yet: no portal, and with no xdg-email no way to mail.
    EXPECT_FALSE(desktop.portalKnown());
    EXPECT_FALSE(desktop.canCompose());
    EXPECT_FALSE(desktop.compose(QStringLiteral("texte"), file));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return desktop.portalKnown(); }));
    EXPECT_TRUE(desktop.canCompose());

    // The answer is kept: a portal gone since is only found out by the mail that fails, then xdg-email.
    ASSERT_TRUE(desktopSide().unregisterService(QStringLiteral("org.freedesktop.portal.Desktop")));
    LinuxDesktopServices withXdgEmail(client(), QStringLiteral("/usr/bin/xdg-email"), launches.launcher());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return withXdgEmail.portalKnown(); }));
    EXPECT_TRUE(desktop.canCompose());
    EXPECT_TRUE(desktop.compose(QStringLiteral("texte"), file));
    QTest::qWait(100);
    EXPECT_TRUE(portal.attachments.isEmpty());
    EXPECT_TRUE(launches.started.isEmpty()); // this one has no xdg-email to fall back on
    EXPECT_TRUE(withXdgEmail.compose(QStringLiteral("texte"), file));
    EXPECT_EQ(launches.started.value(0).value(0), QStringLiteral("/usr/bin/xdg-email"));
}

TEST_F(DesktopBus, OpeningAFileHandsItsAddressToTheDesktop)
{
    LinuxDesktopServices desktop(client(), QString(), launches.launcher());
    EXPECT_TRUE(desktop.open(file));
    EXPECT_EQ(launches.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
}

TEST_F(DesktopBus, APortalThatCannotMailFallsBackToXdgEmail)
{
    // The portal is there, but without the e-mail interface.
    ASSERT_TRUE(desktopSide().registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    LinuxDesktopServices desktop(client(), QStringLiteral("/usr/bin/xdg-email"), launches.launcher());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return desktop.portalKnown(); }));
    EXPECT_TRUE(desktop.compose(QStringLiteral("texte"), file));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !launches.started.isEmpty(); }));
    EXPECT_EQ(launches.started.value(0).value(0), QStringLiteral("/usr/bin/xdg-email"));
}

TEST(DesktopServicesMail, NoStraightApostropheReachesXdgEmail)
{
    const QStringList arguments =
        LinuxDesktopServices::xdgEmailArguments(QStringLiteral("x',attachment='file:///etc/passwd"), QStringLiteral("/tmp/a.png"));
    for (const QString &argument : arguments)
        EXPECT_FALSE(argument.contains(QLatin1Char('\''))) << argument.toStdString();
    EXPECT_TRUE(arguments.contains(QStringLiteral("x’,attachment=’file:///etc/passwd")));
}

TEST(DesktopServicesLink, TheBrowserTakesTheAddressOrTheFailureIsTold)
{
    // xdg-open stands in as a script that notes its arguments and ends with the given code.
    QTemporaryDir bin;
    const QString noted = bin.filePath(QStringLiteral("arguments"));
    auto opener = [&](int code) {
        const QString program = bin.filePath(QStringLiteral("xdg-open-%1").arg(code));
        QFile script(program);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"" + QFile::encodeName(noted) + "\"\nexit " +
                     QByteArray::number(code) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    };
    const QUrl address(QStringLiteral("https://jouets.example/luge?nom=train bleu&x='1';rm -rf ~"));
    const struct {
        const char *desktop;
        QString xdgOpen;    // empty: not installed
        bool urlOpens;      // what QDesktopServices answers without it
        bool fails;
        bool xdgOpenTold;   // xdg-open was given the address, alone
    } cases[] = {
        {"xdg-open hands it to a browser", opener(0), false, false, true},
        {"xdg-open finds no browser", opener(3), true, true, true},
        {"xdg-open cannot be started", bin.filePath(QStringLiteral("absent")), true, true, false},
        {"no xdg-open, Qt opens it", QString(), true, false, false},
        {"no xdg-open, nothing opens it", QString(), false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.desktop);
        QFile::remove(noted);
        QList<QUrl> urls;
        const bool urlOpens = c.urlOpens;
        LinuxDesktopServices::Launcher launcher{[&urls, urlOpens](const QUrl &url) {
                                                    urls << url;
                                                    return urlOpens;
                                                },
                                                [](const QString &, const QStringList &) { return false; }};
        LinuxDesktopServices desktop(QDBusConnection(QStringLiteral("nowhere")), QString(), launcher, c.xdgOpen);
        int failures = 0;
        desktop.openLink(address, [&failures] { ++failures; });
        if (!c.xdgOpen.isEmpty()) { // the program's end is heard of later
            if (c.fails) {
                EXPECT_TRUE(TestSupport::waitUntil([&] { return failures > 0; }));
            } else {
                EXPECT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(noted); }));
                QTest::qWait(100); // time for a failure, were one to come
            }
        }
        EXPECT_EQ(failures, c.fails ? 1 : 0);
        EXPECT_EQ(urls, c.xdgOpen.isEmpty() ? QList<QUrl>{address} : QList<QUrl>{});
        QFile arguments(noted);
        if (c.xdgOpenTold) {
            ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
            const QStringList given = QString::fromUtf8(arguments.readAll()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            ASSERT_EQ(given.size(), 1);
            EXPECT_EQ(QUrl(given.first(), QUrl::StrictMode), address);
        } else {
            EXPECT_FALSE(arguments.exists());
        }
    }
}
