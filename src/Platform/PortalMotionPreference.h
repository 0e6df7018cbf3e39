#pragma once

#include "Platform/MotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <optional>

// Reduced motion as the desktop tells it through the settings portal (org.freedesktop.portal.Settings):
// GNOME's "enable-animations" off, KDE's animation duration factor at 0, or the portal's own
// "reduced-motion" at 1. Without the portal (or without a bus), or without any of these keys, motion
// is allowed.
class PortalMotionPreference final : public MotionPreference {
    Q_OBJECT

public:
    // The keys that count, as far as the portal gave them.
    struct Settings {
        std::optional<bool> enableAnimations;  // org.gnome.desktop.interface enable-animations
        std::optional<double> animationFactor; // org.kde.kdeglobals.KDE AnimationDurationFactor
        std::optional<uint> reducedMotion;     // org.freedesktop.appearance reduced-motion
        bool operator==(const Settings &) const = default;
    };

    // The rule: any key asking for less motion wins.
    static bool reduces(const Settings &settings);
    // Records one value the portal gave; keys of no interest are ignored, values of the wrong type
    // count as absent (KDE's values come as text).
    static void take(Settings &settings, const QString &nameSpace, const QString &key, const QVariant &value);

    explicit PortalMotionPreference(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                    QObject *parent = nullptr);

    bool reduceMotion() const override { return reduces(m_settings); }

private slots:
    void settingChanged(const QDBusMessage &message);

private:
    void ask();
    void setSettings(const Settings &settings);

    QDBusConnection m_bus;
    Settings m_settings;
};
