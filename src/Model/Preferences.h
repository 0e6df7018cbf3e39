#pragma once

#include "Support/Published.h"

#include <QString>
#include <functional>
#include <memory>

class QSettings;

// The user's four switches, kept in the settings file and announced to subscribers.
class Preferences final {
public:
    enum class Switch { snow, sounds, pinned, magicClipboard };

    // The instance for the whole run, on the user's settings ("Hollyquill", INI format).
    static Preferences &shared();

    // Switches kept in the given settings (tests use a file of their own).
    explicit Preferences(std::unique_ptr<QSettings> defaults);
    explicit Preferences(const QString &iniFile);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    static QString key(Switch which);
    static bool defaultValue(Switch which);

    bool value(Switch which) const;
    // Announces the value (even an unchanged one), then writes it under the switch's key.
    void set(Switch which, bool on);
    // receive gets the current value at once, then every value set, until the subscription ends.
    [[nodiscard]] Subscription subscribe(Switch which, std::function<void(bool)> receive);

    bool snow() const { return value(Switch::snow); }
    bool sounds() const { return value(Switch::sounds); }
    bool pinned() const { return value(Switch::pinned); }
    bool magicClipboard() const { return value(Switch::magicClipboard); }
    void setSnow(bool on) { set(Switch::snow, on); }
    void setSounds(bool on) { set(Switch::sounds, on); }
    void setPinned(bool on) { set(Switch::pinned, on); }
    void setMagicClipboard(bool on) { set(Switch::magicClipboard, on); }

private:
    Published<bool> &published(Switch which);
    const Published<bool> &published(Switch which) const;
    bool stored(Switch which) const;

    std::unique_ptr<QSettings> m_defaults;
    Published<bool> m_snow;
    Published<bool> m_sounds;
    Published<bool> m_pinned;
    Published<bool> m_magicClipboard;
};
