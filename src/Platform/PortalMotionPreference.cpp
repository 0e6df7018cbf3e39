/*
 * Keeps a copy of the motion settings that the desktop portal reports over D-Bus and derives one
 * yes or no from them. A full read starts at construction and whenever the service appears, and
 * its answer replaces the whole copy; a SettingChanged signal alters a single entry, and a
 * vanishing service clears them all. These paths meet in setSettings(), which emits changed() only
 * when the derived answer flips.
 */
#include "Platform/PortalMotionPreference.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMap>
#include <QStringList>
#include <QVariantMap>
#include <cmath>

namespace {

using NamespaceMap = QMap<QString, QVariantMap>;

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
const QString appearance = QStringLiteral("org.freedesktop.appearance");

// A value inside a variant once more, as some portals send it, is opened.
QVariant opened(QVariant value)
{
    // A loop, since the nesting may be more than one level deep.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Text must be exactly "true" or "false" once trimmed; "True", "1" and real numbers all give none.
std::optional<bool> asBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<double> asNumber(const QVariant &value)
{
    bool ok = false;
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        number = value.toString().trimmed().toDouble(&ok); // C locale: "0.5"
        break;
    default:
        break;
    }
    // Types outside the switch arrive here with ok still false. The finite test turns away text
    // such as "nan" or "inf", which parses as a number.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

bool PortalMotionPreference::reduces(const Settings &settings)
{
    // An empty optional equals no value but orders below every value, so only the factor needs a
    // presence test before its comparison.
    return settings.enableAnimations == false ||
           (settings.animationFactor && *settings.animationFactor <= 0) || settings.reducedMotion == 1u;
}

void PortalMotionPreference::take(Settings &settings, const QString &nameSpace, const QString &key,
                                  const QVariant &raw)
{
    const QVariant value = opened(raw);
    if (nameSpace == gnome && key == QLatin1String("enable-animations")) {
        // A value that cannot be read clears the earlier one instead of leaving it in force.
        settings.enableAnimations = asBool(value);
    } else if (nameSpace == kde && key == QLatin1String("AnimationDurationFactor")) {
        settings.animationFactor = asNumber(value);
    } else if (nameSpace == appearance && key == QLatin1String("reduced-motion")) {
        const std::optional<double> number = asNumber(value);
        // The range is checked before the cast, because converting a double that does not fit a
        // uint is undefined. Fractions are cut off: 1.5 becomes 1.
        settings.reducedMotion = number && *number >= 0 && *number <= 0xffffffffu
                                     ? std::optional<uint>(uint(*number))
                                     : std::nullopt;
    }
}

PortalMotionPreference::PortalMotionPreference(const QDBusConnection &bus, QObject *parent)
    : MotionPreference(parent), m_bus(bus)
{
    // Qt must know this nested map type before the ReadAll reply can be unpacked into it.
    qDBusRegisterMetaType<NamespaceMap>();
    if (!m_bus.isConnected())
        return;
    // The slot takes the whole message: Qt 6.4 refuses to connect one taking a QDBusVariant here.
    m_bus.connect(portal, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QDBusMessage)));
    auto *watcher = new QDBusServiceWatcher(
        portal, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { ask(); });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { setSettings({}); });
    // Asked after the signal is connected, so that a change following the reply is not missed.
    ask();
}

void PortalMotionPreference::ask()
{
    QDBusMessage readAll =
        QDBusMessage::createMethodCall(portal, portalPath, settingsInterface, QStringLiteral("ReadAll"));
    readAll << QStringList{gnome, kde, appearance};
    // The call does not block the constructor; it fails after 10 seconds without an answer. The
    // watcher is a child of this object, so no reply is handled after its destruction.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(readAll, 10000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<NamespaceMap> reply = *call;
        // On an error this stays empty and is stored all the same, which drops whatever was known
        // before.
        Settings settings;
        if (!reply.isError()) {
            const NamespaceMap namespaces = reply.value();
            for (auto space = namespaces.begin(); space != namespaces.end(); ++space) {
                for (auto entry = space.value().begin(); entry != space.value().end(); ++entry)
                    take(settings, space.key(), entry.key(), entry.value());
            }
        }
        setSettings(settings);
        call->deleteLater();
    });
}

void PortalMotionPreference::settingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 3)
        return;
    // Works on a copy, so that setSettings() can still compare the old answer with the new one.
    Settings settings = m_settings;
    take(settings, arguments[0].toString(), arguments[1].toString(), arguments[2]);
    setSettings(settings);
}

void PortalMotionPreference::setSettings(const Settings &settings)
{
    // Must be read before the assignment. A factor going from 1 to 0.5 is stored silently; from
    // 0.5 to 0 it emits changed().
    const bool before = reduceMotion();
    m_settings = settings;
    if (reduceMotion() != before)
        emit changed();
}
