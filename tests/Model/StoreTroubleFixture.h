#pragma once

// What the tests of a disk letting the lists down share.
#include "ListStoreFixture.h"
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

    QString local() const { return storage->localFolder(); }
    QString listFile(const QUuid &id) const { return storage->listPath(id); }

    // A new storage on a new folder, before any store; its working folder in the cloud root when one
    // is given.
    void freshFolder(const QString &cloudRoot = {})
    {
        pictures.reset();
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
    }

    // A fresh folder (in that cloud root when one is given) whose open list is sampleList(), and the store
    // started on it; the list.
    WishList startOnSample(const QString &cloudRoot = {})
    {
        freshFolder(cloudRoot);
        const WishList list = sampleList();
        storage->save(list);
        storage->setCurrentID(list.id);
        storage->flush();
        start();
        return list;
    }

    void start()
    {
        makeStore();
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
    }

    // What the writer, and then the GUI thread, have still to do, done.
    void settle()
    {
        for (int i = 0; i < 2; ++i) {
            storage->flush();
            QCoreApplication::sendPostedEvents();
        }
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
        advance(int(ListStore::autosaveDelay.count()));
        storage->flush();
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

