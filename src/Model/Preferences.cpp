/*
 * Keeps four on/off switches in memory and mirrors them to the settings. The constructor loads
 * each one through stored, which falls back to the default, and later changes go through set,
 * which updates the field, signals and then saves. The switch statements and allSwitches must
 * agree on the set of switches.
 */
#include "Model/Preferences.h"

#include "Support/SettingsFlag.h"

#include <QSettings>
#include <QVariant>

namespace {

constexpr Preferences::Switch allSwitches[] = {Preferences::Switch::snow, Preferences::Switch::sounds,
                                               Preferences::Switch::pinned,
                                               Preferences::Switch::magicClipboard};

} // namespace

Preferences::Preferences(QSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    // Fills the fields directly, so loading emits no signal. A switch left out of allSwitches
    // would keep its initialiser from the header.
    for (const Switch which : allSwitches)
        field(which) = stored(which);
}

Preferences::~Preferences() = default;

// These strings are the names saved values are found under; changing one makes the stored choice
// unreachable.
QString Preferences::key(Switch which)
{
    switch (which) {
    case Switch::snow:
        return QStringLiteral("neige");
    case Switch::sounds:
        return QStringLiteral("bruitages");
    case Switch::pinned:
        return QStringLiteral("premierPlan");
    case Switch::magicClipboard:
        return QStringLiteral("baguetteMagique");
    }
    return {};
}

bool Preferences::defaultValue(Switch which)
{
    return which == Switch::snow || which == Switch::sounds;
}

bool Preferences::value(Switch which) const
{
    // The cast only lets this share field's mapping; nothing is written through the reference.
    return const_cast<Preferences *>(this)->field(which);
}

void Preferences::set(Switch which, bool on)
{
    // Assigned before the signal, so a slot that reads the value back gets the new one.
    field(which) = on;
    announce(which, on);
    m_settings.setValue(key(which), on);
    m_settings.sync();
}

bool &Preferences::field(Switch which)
{
    switch (which) {
    case Switch::snow:
        return m_snow;
    case Switch::sounds:
        return m_sounds;
    case Switch::pinned:
        return m_pinned;
    case Switch::magicClipboard:
        break;
    }
    return m_magicClipboard;
}

void Preferences::announce(Switch which, bool on)
{
    switch (which) {
    case Switch::snow:
        emit snowChanged(on);
        return;
    case Switch::sounds:
        emit soundsChanged(on);
        return;
    case Switch::pinned:
        emit pinnedChanged(on);
        return;
    case Switch::magicClipboard:
        emit magicClipboardChanged(on);
        return;
    }
}

bool Preferences::stored(Switch which) const
{
    // The default applies when settingsFlag yields no value, as opposed to a stored false.
    return settingsFlag(m_settings.value(key(which))).value_or(defaultValue(which));
}
