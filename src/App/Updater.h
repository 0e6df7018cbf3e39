#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// Checks the release feed for a newer version and tells the user; it never downloads or runs anything.
class UpdateController {
public:
    virtual ~UpdateController() = default;
    // A check the user asked for: answers even when there is nothing new.
    virtual void checkForUpdates() = 0;
};

// The one update checker of the application. Its two settings are compiled in (never read from the
// environment or a user file); a build without them has no checker at all.
class Updater final {
public:
    // The names of the two settings in the compiled-in bundle values.
    static constexpr const char *feedKey = "FluxMisesAJour";
    static constexpr const char *publicKeyKey = "ClePubliqueMisesAJour";

    using Factory = std::function<std::unique_ptr<UpdateController>()>;

    // The compiled-in settings.
    static QVariantMap bundleSettings();
    // A feed text starting with "https://" and a non-empty key text.
    static bool isConfigured(const QVariantMap &settings);

    // settings: the bundle's; scratch/demo: the run's modes; journal may be empty.
    Updater(QVariantMap settings, bool scratch, bool demo, Factory factory,
            std::function<void(const QString &)> journal);
    ~Updater();

    bool isConfigured() const { return isConfigured(m_settings); }
    // Creates the controller once, when configured and neither in scratch nor demo mode.
    void start();
    // start(), then the controller's check when there is one.
    void checkNow();

private:
    QVariantMap m_settings;
    bool m_scratch;
    bool m_demo;
    Factory m_factory;
    std::function<void(const QString &)> m_journal;
    std::unique_ptr<UpdateController> m_controller;
};
