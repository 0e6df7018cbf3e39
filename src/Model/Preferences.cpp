#include "Model/Preferences.h"

#include "Support/SettingsFlag.h"

#include <QSettings>
#include <QVariant>

namespace {

constexpr Preferences::Switch allSwitches[] = {Preferences::Switch::snow, Preferences::Switch::sounds,
                                               Preferences::Switch::pinned,
                                               Preferences::Switch::magicClipboard};

} // namespace

Preferences &Preferences::shared()
{
    static Preferences instance(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                            QStringLiteral("Hollyquill"),
                                                            QStringLiteral("Hollyquill")));
    return instance;
}

Preferences::Preferences(std::unique_ptr<QSettings> defaults) : m_defaults(std::move(defaults))
{
    for (const Switch which : allSwitches)
        published(which).set(stored(which));
}

Preferences::Preferences(const QString &iniFile)
    : Preferences(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{}

Preferences::~Preferences() = default;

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
    return published(which).get();
}

void Preferences::set(Switch which, bool on)
{
    published(which).set(on);
    m_defaults->setValue(key(which), on);
    m_defaults->sync();
}

Subscription Preferences::subscribe(Switch which, std::function<void(bool)> receive)
{
    return published(which).subscribe([receive = std::move(receive)](const bool &on) { receive(on); });
}

Published<bool> &Preferences::published(Switch which)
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

const Published<bool> &Preferences::published(Switch which) const
{
    return const_cast<Preferences *>(this)->published(which);
}

bool Preferences::stored(Switch which) const
{
    return settingsFlag(m_defaults->value(key(which))).value_or(defaultValue(which));
}
