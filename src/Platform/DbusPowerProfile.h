#pragma once

#include "Platform/PowerProfile.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>

// Low-power mode as power-profiles-daemon tells it: its active profile is "power-saver".
// Without the service (or without a bus) the mode is off.
class DbusPowerProfile final : public PowerProfile {
    Q_OBJECT

public:
    explicit DbusPowerProfile(const QDBusConnection &bus = QDBusConnection::systemBus(),
                              QObject *parent = nullptr);

    bool lowPower() const override;

private slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    void ask(int service);
    void setProfile(int service, const QString &profile);

    QDBusConnection bus;
    // Active profile under each of the daemon's two names; empty while unknown or absent.
    std::array<QString, 2> profiles;
};
