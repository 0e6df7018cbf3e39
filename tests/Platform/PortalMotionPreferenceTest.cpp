/*
 * Checks how desktop settings become one answer, reduce motion or not, first as a plain rule over
 * values and then over a live D-Bus connection. The bus tests start a private daemon and put a
 * fake portal and the object under test on two separate connections, so requests, replies and
 * signals really cross the bus. The fake answers from a map which the tests fill before publishing
 * it and which announce() updates with every signal, so a later full read agrees with what was
 * announced. The remaining tests cover a connection that cannot open and the preference set by
 * hand.
 */
#include "Platform/PortalMotionPreference.h"

#include "TestSupport.h"

#include "PrivateBus.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using Settings = PortalMotionPreference::Settings;
using NamespaceMap = QMap<QString, QVariantMap>;

// The request is checked against these three namespaces in the order gnome, kde, appearance.
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
const QString appearance = QStringLiteral("org.freedesktop.appearance");

// Feeds the triples to take() in list order into one Settings, so a later triple meets what an
// earlier one left. An empty list gives the state before anything was read.
Settings read(std::initializer_list<std::tuple<QString, QString, QVariant>> values)
{
    Settings settings;
    for (const auto &[space, key, value] : values)
        PortalMotionPreference::take(settings, space, key, value);
    return settings;
}

// The settings portal as the bus shows it: ReadAll over the namespaces asked for.
class FakePortal final : public QDBusVirtualObject {
public:
    // By namespace, then key.
    NamespaceMap values;
    // The namespaces of the latest ReadAll, overwritten by each call and empty until one arrives.
    QStringList asked;

    QString introspect(const QString &) const override { return {}; }

    // Returning false tells Qt that the message was not handled here; only ReadAll is answered.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings") ||
            message.member() != QLatin1String("ReadAll"))
            return false;
        asked = message.arguments().value(0).toStringList();
        NamespaceMap answer;
        // A namespace without values is left out of the answer instead of being sent as an empty
        // map.
        for (const QString &space : asked) {
            if (values.contains(space))
                answer.insert(space, values.value(space));
        }
        // A virtual object gets no automatic reply: without this send the caller would wait until
        // its timeout.
        connection.send(message.createReply(QVariant::fromValue(answer)));
        return true;
    }
};

// A private session bus of the test's own.
class PortalBus : public ::testing::Test {
protected:
    PrivateBus privateBus;
    QString address;
    // Registered by pointer, so it has to outlive its registration on the bus.
    FakePortal portal;

    void SetUp() override
    {
        // Without the registration the nested map could not be marshalled into the ReadAll reply.
        qDBusRegisterMetaType<NamespaceMap>();
        // A skip here keeps the test body from running, but TearDown() still runs.
        if (!PrivateBus::available())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(privateBus.start());
        address = privateBus.address();
    }

    // Qt keeps named connections for the whole process. Dropping both names makes the next test
    // connect to its own bus instead of getting this one's connection back.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    // Two names for one address give two connections, as if two programs talked; asking again for
    // a name still in use returns the same connection.
    QDBusConnection client() { return QDBusConnection::connectToBus(address, QStringLiteral("client")); }
    QDBusConnection portalSide() { return QDBusConnection::connectToBus(address, QStringLiteral("portal")); }

    // The object goes up before the service name, because a client may call ReadAll as soon as the
    // name appears.
    void publish(QDBusConnection bus)
    {
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void announce(QDBusConnection bus, const QString &space, const QString &key, const QVariant &value)
    {
        // Stored before the signal leaves, so a read made at any later moment finds the announced
        // value.
        portal.values[space][key] = value;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The wrapper makes the third argument a variant on the wire, not a bare boolean, number
        // or string.
        signal << space << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(bus.send(signal));
    }
};

} // namespace

// One key asking for less motion is enough: enable-animations true alone allows motion, but
// together with reduced-motion 1 the answer is to reduce it.
TEST(PortalMotionPreferenceRule, AnyDesktopKeyAskingForLessMotionWins)
{
    struct Case {
        Settings settings;
        bool reduces;
    };
    // Some rows catch a lenient conversion: QVariant would turn 0.0 into false and "beaucoup" into
    // the number 0, and either would then wrongly ask for less motion.
    const Case cases[] = {
        {read({}), false}, // absent: motion allowed
        {read({{gnome, QStringLiteral("enable-animations"), true}}), false},
        {read({{gnome, QStringLiteral("enable-animations"), false}}), true},
        {read({{kde, QStringLiteral("AnimationDurationFactor"), 0.0}}), true},
        {read({{kde, QStringLiteral("AnimationDurationFactor"), QStringLiteral("0")}}),
         true}, // KDE sends text
        {read({{kde, QStringLiteral("AnimationDurationFactor"), QStringLiteral("0.5")}}), false},
        {read({{kde, QStringLiteral("AnimationDurationFactor"), 1.0}}), false},
        {read({{kde, QStringLiteral("AnimationDurationFactor"), QStringLiteral("beaucoup")}}), false},
        {read({{appearance, QStringLiteral("reduced-motion"), 1u}}), true},
        {read({{appearance, QStringLiteral("reduced-motion"), 0u}}), false},
        {read({{appearance, QStringLiteral("reduced-motion"), 7u}}), false}, // unknown: no preference
        {read({{gnome, QStringLiteral("enable-animations"), true},
               {appearance, QStringLiteral("reduced-motion"), 1u}}),
         true},
        // Wrong types and other keys count as absent.
        {read({{gnome, QStringLiteral("enable-animations"), 0.0}}), false},
        {read({{gnome, QStringLiteral("enable-animation"), false}}), false},
        {read({{kde, QStringLiteral("enable-animations"), false}}), false},
        // A value inside a variant once more is opened.
        {read({{gnome, QStringLiteral("enable-animations"), QVariant::fromValue(QDBusVariant(false))}}),
         true},
    };
    int row = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(PortalMotionPreference::reduces(c.settings), c.reduces) << "row " << row;
        ++row;
    }
    // A later value replaces an earlier one, and one of the wrong type clears it.
    EXPECT_FALSE(PortalMotionPreference::reduces(read({{gnome, QStringLiteral("enable-animations"), false},
                                                       {gnome, QStringLiteral("enable-animations"), true}})));
    // If the mistyped value were merely ignored, the earlier false would stand and motion would be
    // reduced.
    EXPECT_FALSE(
        PortalMotionPreference::reduces(read({{gnome, QStringLiteral("enable-animations"), false},
                                              {gnome, QStringLiteral("enable-animations"), QString()}})));
}

TEST_F(PortalBus, ReadsThePortalAndFollowsItsChanges)
{
    QDBusConnection portalBus = portalSide();
    ASSERT_TRUE(portalBus.isConnected());
    // Set before publishing, so the first ReadAll already carries it. The font name shares the
    // namespace and must have no effect.
    portal.values[gnome][QStringLiteral("enable-animations")] = false;
    portal.values[gnome][QStringLiteral("font-name")] = QStringLiteral("Cantarell 11");
    publish(portalBus);

    PortalMotionPreference preference(client());
    // Attached after construction, yet it misses nothing: the answer is handled only once the
    // event loop runs, in the wait below.
    QSignalSpy changes(&preference, &MotionPreference::changed);
    EXPECT_FALSE(preference.reduceMotion()); // until the answer comes
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preference.reduceMotion(); }));
    EXPECT_EQ(portal.asked, (QStringList{gnome, kde, appearance}));
    EXPECT_EQ(changes.size(), 1);

    announce(portalBus, gnome, QStringLiteral("enable-animations"), true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !preference.reduceMotion(); }));
    announce(portalBus, kde, QStringLiteral("AnimationDurationFactor"), QStringLiteral("0"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preference.reduceMotion(); }));
    // Messages from one sender arrive in order, so once the factor sent next has taken effect,
    // this one has been handled too and the count below covers it.
    announce(portalBus, gnome, QStringLiteral("cursor-size"), 24); // nothing to tell
    announce(portalBus, kde, QStringLiteral("AnimationDurationFactor"), QStringLiteral("1"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !preference.reduceMotion(); }));
    // Four flips: the first read, animations on, factor 0, factor 1.
    EXPECT_EQ(changes.size(), 4);

    // The portal goes away: motion is allowed; it comes back and is read again.
    announce(portalBus, appearance, QStringLiteral("reduced-motion"), 1u);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preference.reduceMotion(); }));
    ASSERT_TRUE(portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !preference.reduceMotion(); }));
    // No signal is sent this time; the stored reduced-motion value can only return through a new
    // ReadAll.
    ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preference.reduceMotion(); }));
}

TEST_F(PortalBus, APortalThatStartsLaterIsRead)
{
    PortalMotionPreference preference(client());
    EXPECT_FALSE(preference.reduceMotion()); // no portal: motion allowed
    QDBusConnection portalBus = portalSide();
    portal.values[kde][QStringLiteral("AnimationDurationFactor")] = 0.0;
    // The value was never announced, so it reaches the preference only if the arrival of the name
    // triggers a read.
    publish(portalBus);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preference.reduceMotion(); }));
}

TEST(PortalMotionPreferenceNoBus, MotionIsAllowed)
{
    // A failed connectToBus() still returns an object, only a disconnected one, and the
    // constructor has to cope with it.
    PortalMotionPreference preference(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")));
    EXPECT_FALSE(preference.reduceMotion());
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

TEST(ManualMotionPreference, TellsOnlyRealChanges)
{
    ManualMotionPreference preference;
    QSignalSpy changes(&preference, &MotionPreference::changed);
    EXPECT_FALSE(preference.reduceMotion());
    // Already the current value, so it must stay silent, like the second true below.
    preference.setReduceMotion(false);
    preference.setReduceMotion(true);
    preference.setReduceMotion(true);
    EXPECT_TRUE(preference.reduceMotion());
    EXPECT_EQ(changes.size(), 1);
}
