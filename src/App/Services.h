#pragma once

#include <memory>

class PowerProfile;
class Preferences;
class SheetVisibility;

// The composition root: the one place that builds the real implementations (the user's settings file,
// the desktop's sound output, the power profile over D-Bus) and hands them to the classes below App,
// which take their collaborators injected. One instance at a time, built after the application
// object; GUI thread only.
class Services final {
public:
    // Builds the preferences and gives the sound board its output and the user's sound switch.
    Services();
    // The sound board falls silent and lets its output go.
    ~Services();
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    // The user's switches, in the user's "Hollyquill" INI settings file.
    Preferences &preferences();
    // Low-power mode as power-profiles-daemon tells it on the system bus; built on first use.
    PowerProfile &powerProfile();
    // Whether the sheet may move, on powerProfile(); the shell gives it the sheet window to watch.
    SheetVisibility &sheetVisibility();

private:
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<PowerProfile> m_powerProfile;
    std::unique_ptr<SheetVisibility> m_sheetVisibility;
};
