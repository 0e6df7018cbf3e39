/*
 * Follows the active power profile under two bus names and folds both into one low-power flag.
 * Query replies, property signals and a daemon's departure all end in setProfile(), which stores
 * the text for that name and emits changed() only when the flag flips. The index into services is
 * also the index into profiles, so the two arrays must keep the same order and length.
 */
#include "Platform/DbusPowerProfile.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

struct Service {
    const char *name;
    const char *path;
};

// The newer name first; recent daemons answer under both.
constexpr std::array<Service, 2> services{{
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
}};

const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString activeProfile = QStringLiteral("ActiveProfile");

} // namespace

DbusPowerProfile::DbusPowerProfile(const QDBusConnection &bus, QObject *parent)
    : PowerProfile(parent), bus(bus)
{
    if (!this->bus.isConnected())
        return;
    for (int i = 0; i < int(services.size()); ++i) {
        const QString name = QString::fromLatin1(services[i].name);
        // Subscribed before the first ask(), so that a change made while the query is under way is
        // still heard.
        this->bus.connect(name, QString::fromLatin1(services[i].path), properties,
                          QStringLiteral("PropertiesChanged"), this,
                          SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        auto *watcher = new QDBusServiceWatcher(
            name, this->bus,
            QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
        // A daemon that starts later is asked afresh; one that leaves has its entry emptied, or a
        // last "power-saver" would hold the flag on.
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this, i] { ask(i); });
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                [this, i] { setProfile(i, QString()); });
        ask(i);
    }
}

bool DbusPowerProfile::lowPower() const
{
    for (const QString &profile : profiles) {
        if (profile == QLatin1String("power-saver"))
            return true;
    }
    return false;
}

void DbusPowerProfile::ask(int service)
{
    const QString name = QString::fromLatin1(services[service].name);
    QDBusMessage get = QDBusMessage::createMethodCall(name, QString::fromLatin1(services[service].path),
                                                      properties, QStringLiteral("Get"));
    get << name << activeProfile;
    get.setAutoStartService(false); // ask a running daemon, never start one
    // The watcher is a child of this object, so no reply can reach setProfile() after its
    // destruction. An error, such as an absent service or 5 seconds without an answer, counts as
    // no profile.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, service](QDBusPendingCallWatcher *call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                setProfile(service, reply.isError() ? QString() : reply.value().variant().toString());
                call->deleteLater();
            });
}

void DbusPowerProfile::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                         const QStringList &invalidated)
{
    for (int i = 0; i < int(services.size()); ++i) {
        // Both subscriptions end in this slot; the interface, spelled like the service name, tells
        // which entry to update.
        if (interface != QLatin1String(services[i].name))
            continue;
        // The signal may carry the new value or merely say that the old one no longer holds; then
        // it has to be fetched.
        if (changed.contains(activeProfile))
            setProfile(i, changed.value(activeProfile).toString());
        else if (invalidated.contains(activeProfile))
            ask(i);
    }
}

void DbusPowerProfile::setProfile(int service, const QString &profile)
{
    // With both entries at "power-saver", the first one turning "balanced" leaves the flag true
    // and emits nothing; the second one's turn then emits once.
    const bool before = lowPower();
    profiles[service] = profile;
    if (lowPower() != before)
        emit changed();
}
