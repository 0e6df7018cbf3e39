#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QSettings;

// The user's four switches, kept in the settings file. Each has its own change signal, emitted on
// every assignment, even of an unchanged value.
class Preferences final : public QObject {
    Q_OBJECT

public:
    enum class Switch { snow, sounds, pinned, magicClipboard };

    // Switches kept in settings (the application's are the user's "Hollyquill" INI file), which
    // outlive the preferences.
    explicit Preferences(QSettings &settings, QObject *parent = nullptr);
    ~Preferences() override;

    static QString key(Switch which);
    static bool defaultValue(Switch which);

    bool value(Switch which) const;
    // Announces the value (even an unchanged one), then writes it under the switch's key.
    void set(Switch which, bool on);

    bool snow() const { return m_snow; }
    bool sounds() const { return m_sounds; }
    bool pinned() const { return m_pinned; }
    bool magicClipboard() const { return m_magicClipboard; }
    void setSnow(bool on) { set(Switch::snow, on); }
    void setSounds(bool on) { set(Switch::sounds, on); }
    void setPinned(bool on) { set(Switch::pinned, on); }
    void setMagicClipboard(bool on) { set(Switch::magicClipboard, on); }

signals:
    void snowChanged(bool on);
    void soundsChanged(bool on);
    void pinnedChanged(bool on);
    void magicClipboardChanged(bool on);

private:
    bool &field(Switch which);
    void announce(Switch which, bool on);
    bool stored(Switch which) const;

    QSettings &m_settings;
    bool m_snow = true;
    bool m_sounds = true;
    bool m_pinned = false;
    bool m_magicClipboard = false;
};
