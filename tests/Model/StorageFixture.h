#pragma once

#include "Model/ListCoding.h"
#include "Model/Storage.h"
#include "Platform/Clock.h"
#include "Support/SerialQueue.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

// What a launch does first (ListKeeper::launch()): the cloud folder adopted when wanted, on the writer.
inline void adoptAtLaunch(Storage &storage)
{
    bool settled = false;
    storage.cloud().adoptAtLaunch([&settled] { settled = true; });
    for (int round = 0; round < 50 && !settled; ++round) {
        storage.files().flush();
        QCoreApplication::sendPostedEvents();
    }
}

// A storage on a fresh temporary folder with a clock that stands still and a captured journal.
class StorageFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2024, 12, 1), QTime(10, 0), Qt::LocalTime));

    QString local() const { return root.path() + QStringLiteral("/local"); }
    QString lists() const { return local() + QStringLiteral("/listes"); }
    QString images() const { return local() + QStringLiteral("/Découpages"); }
    QString backups() const { return local() + QStringLiteral("/Sauvegardes"); }

    // A writer thread for one storage, as each copy of the application has its own.
    SerialQueue *newWriter()
    {
        writers.push_back(std::make_unique<SerialQueue>());
        return writers.back().get();
    }
    std::vector<std::unique_ptr<SerialQueue>> writers;

    // A settings file opened for one storage, as the application opens it once for its storage.
    QSettings *settingsAt(const QString &path)
    {
        settingsFiles.push_back(std::make_unique<QSettings>(path, QSettings::IniFormat));
        return settingsFiles.back().get();
    }

    std::unique_ptr<Storage> make(bool scratch = false)
    {
        Storage::Settings c;
        Storage::Parts storageParts;
        c.localFolder = local();
        c.scratch = scratch;
        storageParts.settings = settingsAt(root.path() + QStringLiteral("/reglages.ini"));
        storageParts.clock = clock;
        storageParts.writer = newWriter();
        storageParts.journal = [this](const QString &line) {
            std::lock_guard guard(journalLock);
            journalLines.append(line);
        };
        return std::make_unique<Storage>(std::move(c), std::move(storageParts));
    }

    std::vector<std::unique_ptr<QSettings>> settingsFiles;

    QStringList journal()
    {
        std::lock_guard guard(journalLock);
        return journalLines;
    }

    static QString text(const QUuid &id) { return ListCoding::uuidText(id); }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static bool isFile(const QString &path) { return FileSystem::kind(path) == FileSystem::Kind::regular; }

    // Switches the cloud folder as the store does and waits until the GUI thread hears of its end:
    // whether it switched.
    static bool useICloud(Storage &storage, bool on)
    {
        std::optional<bool> switched;
        storage.cloud().useICloud(on, [&](bool answer) { switched = answer; });
        storage.files().flush();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return switched.has_value(); }));
        return switched.value_or(false);
    }

    // Sets a file's modification date to whole seconds since 1970 plus nanoseconds, without following a link.
    static void setTime(const QString &path, qint64 seconds, long nanoseconds = 0)
    {
        const struct timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    static WishItem gift(const QString &picture, Point center = {300, 424})
    {
        WishItem item;
        item.imageFile = picture;
        item.center = center;
        item.addedAt = QDateTime(QDate(2024, 11, 30), QTime(8, 0), Qt::UTC);
        return item;
    }

    static WishList listWith(const QString &title, std::vector<WishItem> items = {})
    {
        WishList list;
        list.id = QUuid::createUuid();
        list.title = title;
        list.items = std::move(items);
        return list;
    }

    // Writes a list file directly, as another program would.
    void writeList(const WishList &list)
    {
        write(lists() + '/' + text(list.id) + ".json", ListCoding::encode(list));
    }

    static QByteArray png(int width = 8, int height = 4, QColor color = Qt::red)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Every path below folder, relative, sorted; links are listed, not followed.
    static QStringList tree(const QString &folder)
    {
        QStringList paths;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(QDir(folder).relativeFilePath(it.next()));
        paths.sort();
        return paths;
    }

private:
    std::mutex journalLock;
    QStringList journalLines;
};
