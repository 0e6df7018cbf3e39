#include "Platform/DbusPowerProfile.h"

#include "TestSupport.h"

#include "PrivateBus.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// power-profiles-daemon as the bus shows it: the ActiveProfile property and its change signal.
class FakeDaemon final : public QDBusVirtualObject {
public:
    QString profile;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
            message.member() != QLatin1String("Get"))
            return false;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(profile))));
        return true;
    }
};

struct Names {
    const char *service;
    const char *path;
};

// A private bus of the test's own.
class PowerBus : public ::testing::TestWithParam<Names> {
protected:
    PrivateBus privateBus;
    QString address;
    FakeDaemon fake;

    void SetUp() override
    {
        if (!PrivateBus::available())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(privateBus.start());
        address = privateBus.address();
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(address, QStringLiteral("client")); }
    QDBusConnection service() { return QDBusConnection::connectToBus(address, QStringLiteral("service")); }

    void publish(QDBusConnection bus)
    {
        ASSERT_TRUE(bus.registerVirtualObject(QString::fromLatin1(GetParam().path), &fake));
        ASSERT_TRUE(bus.registerService(QString::fromLatin1(GetParam().service)));
    }

    void announce(QDBusConnection bus, const QString &profile)
    {
        fake.profile = profile;
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(GetParam().path),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QString::fromLatin1(GetParam().service)
               << QVariantMap{{QStringLiteral("ActiveProfile"), profile}} << QStringList();
        ASSERT_TRUE(bus.send(signal));
    }
};

} // namespace

TEST_P(PowerBus, ReadsTheRunningDaemon)
{
    QDBusConnection daemonSide = service();
    ASSERT_TRUE(daemonSide.isConnected());
    fake.profile = QStringLiteral("power-saver");
    publish(daemonSide);

    DbusPowerProfile power(client());
    EXPECT_FALSE(power.lowPower()); // until the answer comes
    ASSERT_TRUE(TestSupport::waitUntil([&] { return power.lowPower(); }));
}

TEST_P(PowerBus, FollowsChangesAndTheDaemonGoing)
{
    DbusPowerProfile power(client());
    QSignalSpy changes(&power, &PowerProfile::changed);

    // Absent: off. Then the daemon arrives in low-power mode.
    QDBusConnection daemonSide = service();
    fake.profile = QStringLiteral("power-saver");
    publish(daemonSide);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return power.lowPower(); }));
    EXPECT_EQ(changes.size(), 1);

    announce(daemonSide, QStringLiteral("balanced"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !power.lowPower(); }));
    announce(daemonSide, QStringLiteral("performance")); // still not low: nothing to tell
    announce(daemonSide, QStringLiteral("power-saver"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return power.lowPower(); }));
    EXPECT_EQ(changes.size(), 3);

    ASSERT_TRUE(daemonSide.unregisterService(QString::fromLatin1(GetParam().service)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !power.lowPower(); }));
    EXPECT_EQ(changes.size(), 4);
}

INSTANTIATE_TEST_SUITE_P(BothNames, PowerBus,
                         ::testing::Values(Names{"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
                                           Names{"org.freedesktop.UPower.PowerProfiles",
                                                 "/org/freedesktop/UPower/PowerProfiles"}));

TEST(DbusPowerProfileNoBus, Off)
{
    DbusPowerProfile power(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                         QStringLiteral("nowhere")));
    EXPECT_FALSE(power.lowPower());
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}
