#include "SyncFixture.h"
#include "ListStoreFixture.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using StorageUpkeep = SyncFixture;

// Dates a file (or a link, or a folder) some seconds before the storage's clock.
void age(const QString &path, const Clock &clock, qint64 seconds)
{
    const struct timespec when{time_t(clock.now().toSecsSinceEpoch() - seconds), 0};
    const struct timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

QStringList quarantined(const QString &local)
{
    return QDir(local).entryList({"liste-illisible-*"}, QDir::Files);
}

} // namespace

// A save killed halfway leaves its hidden temporary beside the target: at the next start, ours older
// than an hour go; anything else, or anything recent, stays.
TEST_F(StorageUpkeep, StaleTemporariesAreRemovedAtStart)
{
    struct Case {
        QString path;
        qint64 age;
        bool removed;
    };
    const QString id = text(QUuid::createUuid());
    const Case cases[] = {
        {local() + "/.etat.json.4242-0.tmp", 7200, true},
        {lists() + "/." + id + ".json.4242-17.tmp", 3601, true},
        {images() + "/.A.png.1-2.tmp", 86400 * 30, true},
        {lists() + "/." + id + ".json.4242-18.tmp", 1800, false}, // perhaps being written
        {lists() + "/." + id + ".json.4242-3.tmp.part", 7200, false},
        {lists() + "/" + id + ".json.4242-3.tmp", 7200, false},
        {lists() + "/." + id + ".json.4242.tmp", 7200, false},
        {lists() + "/." + id + ".json.abc-3.tmp", 7200, false},
        {lists() + "/." + id + ".json.42-3x.tmp", 7200, false},
        {lists() + "/..4242-3.tmp", 7200, false},
        {lists() + "/.X.json.-3.tmp", 7200, false},
    };
    for (const Case &c : cases)
        write(c.path, "à moitié");
    QDir().mkpath(images() + "/.dossier.png.1-2.tmp");
    QDir().mkpath(root.path() + "/ailleurs");
    ASSERT_TRUE(QFile::link(root.path() + "/ailleurs", images() + "/.lien.png.1-2.tmp"));
    for (const Case &c : cases)
        age(c.path, *clock, c.age);
    age(images() + "/.dossier.png.1-2.tmp", *clock, 7200);
    age(images() + "/.lien.png.1-2.tmp", *clock, 7200);

    auto storage = make();
    for (const Case &c : cases)
        EXPECT_EQ(FileSystem::exists(c.path), !c.removed) << c.path.toStdString();
    EXPECT_TRUE(FileSystem::exists(images() + "/.dossier.png.1-2.tmp"));
    EXPECT_TRUE(FileSystem::exists(images() + "/.lien.png.1-2.tmp"));
    EXPECT_EQ(journal(), QStringList{"fichiers temporaires abandonnés enlevés : 3"});
}

namespace {

// A save made by another process of this program, which stops once its bytes are durable under their
// temporary name: killed there, or (alive) waiting to be killed. Its pid; the temporary is then the only
// hidden entry of the folder.
pid_t saveInAnotherProcess(const QString &target, bool dies)
{
    const pid_t child = ::fork();
    if (child == 0) {
        (void)FileSystem::replaceChecked(target, "à moitié", [dies](const std::optional<FileSystem::Entry> &) {
            if (dies)
                ::_exit(0);
            for (;;)
                ::pause();
            return false;
        });
        ::_exit(1);
    }
    return child;
}

QStringList hidden(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
}

} // namespace

// A save killed halfway on this machine leaves a temporary that a name tells apart: at the next start it
// goes at once, unless the process that made it still runs this program. Another machine's stay an hour.
TEST_F(StorageUpkeep, ThisMachinesLeftoversGoAtOnceUnlessTheirWriterRuns)
{
    QDir().mkpath(lists());
    const QString target = lists() + "/" + text(QUuid::createUuid()) + ".json";
    const pid_t killed = saveInAnotherProcess(target, true);
    ASSERT_GT(killed, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    const QStringList left = hidden(lists());
    ASSERT_EQ(left.size(), 1);
    make().reset();
    EXPECT_EQ(hidden(lists()), QStringList());
    EXPECT_EQ(journal(), QStringList{"fichiers temporaires abandonnés enlevés : 1"});

    // The same name from a process that is not this program (pid 1), or with another machine's mark.
    write(lists() + "/" + QString(left[0]).replace(QRegularExpression("\\.[0-9]+-([0-9]+)\\.tmp$"), ".1-\\1.tmp"), "x");
    const QString elsewhere = QString(left[0]).replace(QRegularExpression("\\.m[0-9a-f]{8}\\."), ".m00000000.");
    ASSERT_NE(elsewhere, left[0]);
    write(lists() + "/" + elsewhere, "x");
    make().reset();
    EXPECT_EQ(hidden(lists()), QStringList{elsewhere});
    QFile::remove(lists() + "/" + elsewhere);

    const pid_t running = saveInAnotherProcess(target, false);
    ASSERT_GT(running, 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hidden(lists()).size() == 1; }, 5000));
    make().reset();
    EXPECT_EQ(hidden(lists()).size(), 1);
    ::kill(running, SIGKILL);
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    make().reset();
    EXPECT_EQ(hidden(lists()), QStringList());
}

// With synchronisation on, the working folder in the cloud is cleaned as well as the local one.
TEST_F(StorageUpkeep, StaleTemporariesInTheCloudFolderGoToo)
{
    QDir().mkpath(cloudLists());
    const QStringList stale{cloudLists() + "/.L.json.77-1.tmp", cloudImages() + "/.P.png.77-2.tmp",
                            a.lists() + "/.L.json.76-0.tmp"};
    for (const QString &path : stale) {
        write(path, "à moitié");
        age(path, *clock, 7200);
    }
    auto storage = start(a);
    ASSERT_TRUE(storage->folders().isInCloud());
    for (const QString &path : stale)
        EXPECT_FALSE(FileSystem::exists(path)) << path.toStdString();
}

// A hostile peer replaces the cloud "Hollyquill" by a link to a folder of the user's: it is not used.
TEST_F(StorageUpkeep, ALinkedCloudFolderIsNotUsed)
{
    const QString mine = root.path() + "/mes-documents";
    write(mine + "/notes.txt", "à moi");
    ASSERT_TRUE(QFile::link(mine, cloud()));
    auto storage = start(a);
    EXPECT_FALSE(storage->folders().isInCloud());
    EXPECT_EQ(storage->folders().working(), a.local());
    EXPECT_FALSE(useICloud(*storage, true));
    EXPECT_EQ(QDir(mine).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"notes.txt"});
    ASSERT_FALSE(a.journal.isEmpty());
    EXPECT_TRUE(a.journal[0].startsWith("synchro : iCloud Drive inaccessible (")) << a.journal[0].toStdString();
}

// An undecodable list is copied aside once for a given file (same size and date), also across launches.
TEST_F(StorageUpkeep, AnUndecodableFileIsQuarantinedOnce)
{
    const QUuid id = QUuid::createUuid();
    const QString path = lists() + '/' + text(id) + ".json";
    write(path, QByteArray(256 * 1024, '{'));
    auto storage = make();
    EXPECT_FALSE(storage->files().load(id));
    storage->files().flush(); // set aside by the writer
    clock->advance(60);
    EXPECT_FALSE(storage->files().load(id));
    storage->files().flush();
    storage = make(); // the next launch
    clock->advance(60);
    EXPECT_FALSE(storage->files().load(id));
    storage->files().flush();
    ASSERT_EQ(quarantined(local()).size(), 1);
    EXPECT_EQ(read(local() + '/' + quarantined(local())[0]), QByteArray(256 * 1024, '{'));

    write(path, "[1, 2"); // another damaged file: copied aside as well
    clock->advance(60);
    EXPECT_FALSE(storage->files().load(id));
    storage->files().flush();
    EXPECT_EQ(quarantined(local()).size(), 2);
}

// The user's own local folder may be a link (to another disk): it is followed once, at creation.
TEST_F(StorageUpkeep, ALocalFolderThatIsALinkIsUsedWhereItLeads)
{
    const QString disk = root.path() + "/autre-disque";
    QDir().mkpath(disk);
    ASSERT_TRUE(QFile::link(disk, local()));
    auto storage = make();
    EXPECT_EQ(storage->folders().local(), disk);
    const WishList list = listWith("liste");
    storage->files().save(list);
    storage->record().set(list.id);
    storage->files().flush();
    EXPECT_EQ(openedAtLaunch(*make()), list);
    EXPECT_TRUE(isFile(disk + "/listes/" + text(list.id) + ".json"));
    EXPECT_TRUE(journal().isEmpty()) << journal().join('\n').toStdString();
}

// Copying this machine's files into the cloud folder skips a linked "Découpages" and says why: a folder
// of the user's never reaches the synced folder.
TEST_F(StorageUpkeep, ALinkedFolderIsNotCopiedIntoTheCloud)
{
    const QString mine = root.path() + "/mes-photos";
    write(mine + "/holiday.png", png());
    QDir().mkpath(a.local());
    ASSERT_TRUE(QFile::link(mine, a.images()));
    auto storage = start(a);
    ASSERT_TRUE(storage->folders().isInCloud());
    EXPECT_FALSE(FileSystem::exists(cloudImages() + "/holiday.png"));
    EXPECT_EQ(a.journal.filter("dossier non copié : ").size(), 1) << a.journal.join('\n').toStdString();
    EXPECT_TRUE(isFile(mine + "/holiday.png"));
}

// Two different damaged lists of the same size and date are both kept aside.
TEST_F(StorageUpkeep, DifferentDamagedFilesOfTheSameSizeAndDateAreBothQuarantined)
{
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    const QString firstPath = lists() + '/' + text(first) + ".json";
    const QString secondPath = lists() + '/' + text(second) + ".json";
    write(firstPath, "[1, 2");
    write(secondPath, "[3, 4");
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000);
    for (const QString &path : {firstPath, secondPath}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
    }
    auto storage = make();
    EXPECT_FALSE(storage->files().load(first));
    storage->files().flush(); // set aside by the writer
    clock->advance(1); // copies are named by the second
    EXPECT_FALSE(storage->files().load(second));
    storage->files().flush();
    EXPECT_EQ(quarantined(local()).size(), 2);
}

// A list file someone made private stays private when the list is saved again.
TEST_F(StorageUpkeep, ASavedListKeepsItsFilesPermissions)
{
    auto storage = make();
    WishList list = listWith("à moi");
    storage->files().save(list);
    storage->files().flush();
    const QByteArray file = (lists() + '/' + text(list.id) + ".json").toUtf8();
    ASSERT_EQ(::chmod(file.constData(), 0600), 0);
    list.title = "encore à moi";
    storage->files().save(list);
    storage->files().flush();
    struct stat info;
    ASSERT_EQ(::stat(file.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(storage->files().load(list.id), list);
}
