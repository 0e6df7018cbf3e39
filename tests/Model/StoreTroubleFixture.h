#pragma once

// What the tests of a disk letting the lists down share.
#include "ListStoreFixture.h"
#include "StorageFixture.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

// A store started afresh on a folder of its own for each case; the toasts it shows are kept in order.
class StoreTrouble : public StoreFixture {
protected:
    QStringList toasts;
    QStringList notices; // what stays until read
    int starts = 0;

    QString local() const { return storage->folders().local(); }
    QString listFile(const QUuid &id) const { return storage->folders().listPath(id); }

    // A new storage on a new folder, before any store; its working folder in the cloud root when one
    // is given.
    void freshFolder(const QString &cloudRoot = {})
    {
        pictures.reset();
        keeper.reset();
        store.reset();
        storage.reset();
        Storage::Settings configuration;
        Storage::Parts storageParts;
        configuration.localFolder = folder.filePath(QStringLiteral("dossier-%1").arg(++starts));
        storageParts.settings = settings.get();
        storageParts.clock = std::make_shared<SystemClock>();
        storageParts.journal = [this](const QString &line) { note(line); };
        storageParts.writer = &writer;
        configuration.cloudRoot = cloudRoot;
        storage = std::make_unique<Storage>(configuration, storageParts);
        if (!cloudRoot.isEmpty())
            adoptAtLaunch(*storage); // in the cloud folder from the start
    }

    // A fresh folder (in that cloud root when one is given) whose open list is sampleList(), and the store
    // started on it; the list.
    WishList startOnSample(const QString &cloudRoot = {})
    {
        freshFolder(cloudRoot);
        const WishList list = sampleList();
        storage->files().save(list);
        storage->record().set(list.id);
        storage->files().flush();
        start();
        return list;
    }

    // The store and its keeper made, what they tell recorded from the launch on, then the launch.
    void start()
    {
        makeStore(true, false);
        toasts.clear();
        notices.clear();
        QObject::connect(store.get(), &ListStore::toastChanged,
                         [this](const std::optional<ListStore::Toast> &toast, const AnimationSpec &) {
                             if (toast)
                                 toasts.append(toast->text);
                         });
        QObject::connect(store.get(), &ListStore::noticeChanged, [this](const std::optional<ListStore::Toast> &notice) {
            if (notice)
                notices.append(notice->text);
        });
        launchNow();
    }


    static void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QString shown(const QString &path) { return QString(path).replace(QDir::homePath(), QStringLiteral("~")); }

    static QByteArray get(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Types into the title and lets the autosave run and its outcome come back.
    void edit(const QString &title)
    {
        store->setText(ListStore::ListText::title, title);
        advance(int(ListKeeper::autosaveDelay.count()));
        storage->files().flush();
        QCoreApplication::sendPostedEvents();
    }

    int journaledCount(const QString &start) const
    {
        return int(std::count_if(journal.begin(), journal.end(), [&](const QString &line) { return line.startsWith(start); }));
    }

    bool journaled(const QString &start) const
    {
        return std::any_of(journal.begin(), journal.end(), [&](const QString &line) { return line.startsWith(start); });
    }
};

inline WishList withGifts(std::size_t count)
{
    WishList list = WishList::makeNew();
    for (std::size_t i = 0; i < count; ++i) {
        list.items.push_back(ModelSamples::gift("00000000-0000-4000-8000-000000000001", QStringLiteral("Cadeau")));
        list.items.back().id = QUuid::createUuid();
    }
    return list;
}

