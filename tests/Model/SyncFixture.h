#pragma once

#include "StorageFixture.h"

#include <QCoreApplication>
#include <QSettings>

// Two machines, each with its own local folder, settings file and journal, sharing one cloud root.
class SyncFixture : public StorageFixture {
protected:
    struct Machine {
        QString home; // holds the local folder and the settings file
        QStringList journal;

        QString local() const { return home + QStringLiteral("/local"); }
        QString lists() const { return local() + QStringLiteral("/listes"); }
        QString images() const { return local() + QStringLiteral("/Découpages"); }
        QString settingsPath() const { return home + QStringLiteral("/reglages.ini"); }

        // A stored setting as another process would read it; none when absent.
        std::optional<QString> setting(const QString &key) const
        {
            QSettings s(settingsPath(), QSettings::IniFormat);
            if (!s.contains(key))
                return std::nullopt;
            return s.value(key).toString();
        }
        void setSetting(const QString &key, const QVariant &value) const
        {
            QSettings s(settingsPath(), QSettings::IniFormat);
            s.setValue(key, value);
        }
    };

    Machine a{root.path() + QStringLiteral("/mac-a"), {}};
    Machine b{root.path() + QStringLiteral("/mac-b"), {}};

    QString cloudRoot() const { return root.path() + QStringLiteral("/Nextcloud"); }
    QString cloud() const { return cloudRoot() + QStringLiteral("/Hollyquill"); }
    QString cloudLists() const { return cloud() + QStringLiteral("/listes"); }
    QString cloudImages() const { return cloud() + QStringLiteral("/Découpages"); }

    void SetUp() override { QDir().mkpath(cloudRoot()); }

    std::unique_ptr<Storage> start(Machine &machine, bool scratch = false)
    {
        Storage::Settings c;
        Storage::Parts storageParts;
        c.localFolder = machine.local();
        c.scratch = scratch;
        c.cloudRoot = cloudRoot();
        storageParts.settings = settingsAt(machine.settingsPath());
        storageParts.clock = clock;
        storageParts.writer = newWriter();
        storageParts.journal = [&machine](const QString &line) { machine.journal.append(line); };
        auto storage = std::make_unique<Storage>(std::move(c), std::move(storageParts));
        adoptAtLaunch(*storage);
        return storage;
    }


    // Writes a list file into a lists folder, dated whole seconds since 1970.
    static QString put(const QString &folder, const WishList &list, qint64 seconds)
    {
        const QString path = folder + '/' + text(list.id) + ".json";
        write(path, ListCoding::encode(list));
        setTime(path, seconds);
        return path;
    }

    static qint64 seconds(const QString &path)
    {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   FileSystem::modificationTimeOrPast(path).time_since_epoch())
            .count();
    }
};
