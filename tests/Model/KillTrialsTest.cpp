// Kill trials: a storage in a process of its own (tests/helpers/ListsChild.cpp) switches the cloud folder
// on, or takes conflict copies in, and is killed at a moment drawn at random within the time the work
// takes. Whatever the moment, every gift of either side is still in a list file or in its conflict copy,
// every file reads whole, and running the work again to its end brings every gift together.
#include "StorageFixture.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int trials = 10;

struct Side {
    std::map<QUuid, WishList> lists;
};

std::set<QUuid> giftsOf(const WishList &list)
{
    std::set<QUuid> ids;
    for (const WishItem &gift : list.items)
        ids.insert(gift.id);
    return ids;
}

std::optional<WishList> readList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ListCoding::decode(file.readAll());
}

class KillTrials : public StorageFixture {
protected:
    std::mt19937 random{20251217};

    QString cloudRoot() const { return root.path() + QStringLiteral("/Nextcloud"); }
    QString cloudLists() const { return cloudRoot() + QStringLiteral("/Hollyquill/listes"); }
    QString settingsPath() const { return root.path() + QStringLiteral("/reglages.ini"); }

    // Lists of a few gifts each; those made with the same seed share their first gifts.
    static WishList listOf(const QUuid &id, const QString &side, int gifts, int shared)
    {
        WishList list;
        list.id = id;
        list.title = QStringLiteral("Liste");
        for (int i = 0; i < gifts; ++i) {
            WishItem gift = StorageFixture::gift(QStringLiteral("%1.png").arg(i));
            gift.id =
                i < shared
                    ? QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-%1}")
                                            .arg(qHash(id) % 1000000 * 1000 + i, 12, 10, QLatin1Char('0')))
                    : QUuid::createUuid();
            gift.title = side + QString::number(i);
            list.items.push_back(gift);
        }
        return list;
    }

    static void put(const QString &folder, const WishList &list,
                    const QString &suffix = QStringLiteral(".json"))
    {
        write(folder + '/' + text(list.id) + suffix, ListCoding::encode(list));
    }

    // A child run: its process and the reading end of its standard output.
    struct Child {
        pid_t pid = -1;
        int output = -1;
        ~Child()
        {
            if (output >= 0)
                ::close(output);
        }
    };

    // Starts the child and waits until its storage is made. A plain fork and exec: a process started
    // with vfork semantics (QProcess) would share the memory a thread checker watches.
    std::unique_ptr<Child> startChild(const QString &operation)
    {
        const std::vector<QByteArray> args = {LISTS_CHILD, QFile::encodeName(local()),
                                              QFile::encodeName(cloudRoot()),
                                              QFile::encodeName(settingsPath()), operation.toUtf8()};
        std::vector<char *> argv;
        for (const QByteArray &arg : args)
            argv.push_back(const_cast<char *>(arg.constData()));
        argv.push_back(nullptr);
        int pipe[2];
        EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        auto child = std::make_unique<Child>();
        child->pid = ::fork();
        if (child->pid == 0) {
            ::dup2(pipe[1], STDOUT_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe[1]);
        child->output = pipe[0];
        EXPECT_EQ(readLine(child->output), QByteArray("prêt"));
        return child;
    }

    static QByteArray readLine(int fd)
    {
        QByteArray line;
        char c = 0;
        while (::read(fd, &c, 1) == 1 && c != '\n')
            line.append(c);
        return line;
    }

    static int waitFor(const Child &child)
    {
        int status = 0;
        EXPECT_EQ(::waitpid(child.pid, &status, 0), child.pid);
        return status;
    }

    // The time the work takes once the storage is made.
    qint64 timeOfWork(const QString &operation)
    {
        std::unique_ptr<Child> child = startChild(operation);
        QElapsedTimer timer;
        timer.start();
        const int status = waitFor(*child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return timer.nsecsElapsed() / 1000;
    }

    // Runs the child and kills it after a delay drawn within micros; whether it was killed before its end.
    bool runKilled(const QString &operation, qint64 micros)
    {
        std::unique_ptr<Child> child = startChild(operation);
        const qint64 delay = std::uniform_int_distribution<qint64>(0, micros)(random);
        QThread::usleep(quint64(delay));
        ::kill(child->pid, SIGKILL);
        const int status = waitFor(*child);
        return WIFSIGNALED(status);
    }

    void runToTheEnd(const QString &operation)
    {
        std::unique_ptr<Child> child = startChild(operation);
        const int status = waitFor(*child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

} // namespace

// Here six lists changed with synchronisation off, in the cloud the same lists changed elsewhere, a list
// on each side only, and pictures: switching on is killed part way.
TEST_F(KillTrials, TheCloudSwitchKilledAtAnyMomentLosesNothing)
{
    const int pictures = 8;
    std::vector<QUuid> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(QUuid::createUuid());
    const auto setUp = [&] {
        QDir(root.path()).removeRecursively();
        QDir().mkpath(cloudLists());
        QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("synchroICloud"), false);
        Side here, there;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i != 7)
                here.lists[ids[i]] = listOf(ids[i], QStringLiteral("ici"), 8, 3);
            if (i != 6)
                there.lists[ids[i]] = listOf(ids[i], QStringLiteral("là-bas"), 8, 3);
        }
        for (const auto &[id, list] : here.lists)
            put(lists(), list);
        for (const auto &[id, list] : there.lists)
            put(cloudLists(), list);
        for (int i = 0; i < pictures; ++i)
            write(images() + QStringLiteral("/%1.png").arg(i), QByteArray(20000, char('a' + i % 26)));
        return std::pair{here, there};
    };
    setUp();
    const qint64 work = timeOfWork(QStringLiteral("switch-on"));
    int killed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const auto [here, there] = setUp();
        killed += runKilled(QStringLiteral("switch-on"), work) ? 1 : 0;
        for (const QUuid &id : ids) {
            // The folder left is never changed; the cloud's lists keep what they held, whole.
            if (here.lists.count(id)) {
                EXPECT_EQ(readList(lists() + '/' + text(id) + ".json"), here.lists.at(id));
            }
            const std::optional<WishList> cloud = readList(cloudLists() + '/' + text(id) + ".json");
            if (there.lists.count(id)) {
                ASSERT_TRUE(cloud);
                const std::set<QUuid> held = giftsOf(*cloud), before = giftsOf(there.lists.at(id));
                EXPECT_TRUE(std::includes(held.begin(), held.end(), before.begin(), before.end()));
            }
        }
        runToTheEnd(QStringLiteral("switch-on"));
        for (const QUuid &id : ids) {
            std::set<QUuid> both;
            for (const Side *side : {&here, &there}) {
                if (side->lists.count(id))
                    both.merge(giftsOf(side->lists.at(id)));
            }
            const std::optional<WishList> cloud = readList(cloudLists() + '/' + text(id) + ".json");
            ASSERT_TRUE(cloud);
            EXPECT_EQ(giftsOf(*cloud), both);
        }
        EXPECT_EQ(QDir(cloudRoot() + QStringLiteral("/Hollyquill/Découpages")).entryList(QDir::Files).size(),
                  pictures);
    }
    EXPECT_GT(killed, 0) << "every run ended before it was killed";
    std::cout << killed << " of " << trials << " runs killed part way" << std::endl;
}

// Synchronisation on, the cloud's lists holding gifts the local folder never saw: switching off is killed
// part way, and the next launch shows each list with every gift the cloud held, from whichever folder it
// works in. Until the mend the wish to stay local was written before the lists were carried back: a run
// killed between the two relaunched on the local folder, without the cloud's gifts.
TEST_F(KillTrials, TheCloudSwitchOffKilledAtAnyMomentHidesNothing)
{
    std::vector<QUuid> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(QUuid::createUuid());
    const auto setUp = [&] {
        QDir(root.path()).removeRecursively();
        QDir().mkpath(cloudLists());
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("synchroICloud"), true);
        settings.setValue(QStringLiteral("synchroICloudFusionnee"), true);
        Side there;
        for (const QUuid &id : ids) {
            put(lists(), listOf(id, QStringLiteral("ici"), 4, 3));
            there.lists[id] = listOf(id, QStringLiteral("là-bas"), 8, 3);
            put(cloudLists(), there.lists[id]);
        }
        return there;
    };
    // The lists as the next launch shows them.
    const auto relaunched = [&] {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        SerialQueue writer;
        Storage::Settings c;
        c.localFolder = local();
        c.cloudRoot = cloudRoot();
        Storage::Parts parts;
        parts.settings = &settings;
        parts.clock = std::make_shared<SystemClock>();
        parts.writer = &writer;
        parts.journal = [](const QString &) {};
        Storage storage(std::move(c), std::move(parts));
        adoptAtLaunch(storage);
        std::map<QUuid, std::set<QUuid>> shown;
        for (const QUuid &id : ids)
            shown[id] = giftsOf(storage.files().peek(id).value_or(WishList{}));
        return shown;
    };
    setUp();
    const qint64 work = timeOfWork(QStringLiteral("switch-off"));
    int killed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Side there = setUp();
        killed += runKilled(QStringLiteral("switch-off"), work) ? 1 : 0;
        const std::map<QUuid, std::set<QUuid>> shown = relaunched();
        for (const QUuid &id : ids) {
            const std::set<QUuid> cloud = giftsOf(there.lists.at(id));
            EXPECT_TRUE(std::includes(shown.at(id).begin(), shown.at(id).end(), cloud.begin(), cloud.end()));
        }
    }
    EXPECT_GT(killed, 0) << "every run ended before it was killed";
    std::cout << killed << " of " << trials << " runs killed part way" << std::endl;
}

// Eight lists each with a conflict copy holding gifts of its own: the look that takes them in is killed
// part way.
TEST_F(KillTrials, ConflictCopiesTakenInKilledAtAnyMomentLoseNothing)
{
    std::vector<QUuid> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(QUuid::createUuid());
    const auto setUp = [&] {
        QDir(root.path()).removeRecursively();
        Side lists, copies;
        for (const QUuid &id : ids) {
            lists.lists[id] = listOf(id, QStringLiteral("liste"), 8, 3);
            copies.lists[id] = listOf(id, QStringLiteral("copie"), 8, 3);
            put(this->lists(), lists.lists[id]);
            put(this->lists(), copies.lists[id], QStringLiteral(" 2.json"));
        }
        return std::pair{lists, copies};
    };
    setUp();
    const qint64 work = timeOfWork(QStringLiteral("look"));
    int killed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const auto [before, copies] = setUp();
        killed += runKilled(QStringLiteral("look"), work) ? 1 : 0;
        for (const QUuid &id : ids) {
            const std::optional<WishList> list = readList(lists() + '/' + text(id) + ".json");
            ASSERT_TRUE(list);
            std::set<QUuid> kept = giftsOf(*list);
            if (const std::optional<WishList> copy = readList(lists() + '/' + text(id) + " 2.json"))
                kept.merge(giftsOf(*copy));
            std::set<QUuid> both = giftsOf(before.lists.at(id));
            both.merge(giftsOf(copies.lists.at(id)));
            EXPECT_EQ(kept, both);
        }
        runToTheEnd(QStringLiteral("look"));
        for (const QUuid &id : ids) {
            std::set<QUuid> both = giftsOf(before.lists.at(id));
            both.merge(giftsOf(copies.lists.at(id)));
            EXPECT_EQ(giftsOf(readList(lists() + '/' + text(id) + ".json").value_or(WishList{})), both);
            EXPECT_FALSE(QFile::exists(lists() + '/' + text(id) + " 2.json"));
        }
    }
    EXPECT_GT(killed, 0) << "every run ended before it was killed";
    std::cout << killed << " of " << trials << " runs killed part way" << std::endl;
}

namespace {

// Each gift of the lists folder's list files (conflict copies left out), counted once per file holding it.
std::map<QUuid, int> giftsInLists(const QString &folder)
{
    std::map<QUuid, int> count;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        if (file.completeBaseName().size() != 36)
            continue;
        const std::optional<WishList> list = readList(file.filePath());
        EXPECT_TRUE(list) << "a list file that does not read: " << file.fileName().toStdString();
        for (const QUuid &gift : giftsOf(list.value_or(WishList{})))
            ++count[gift];
    }
    return count;
}

// Every gift of before in exactly one list file, and no other gift.
void expectEachGiftOnce(const std::map<QUuid, int> &found, const std::set<QUuid> &before)
{
    std::set<QUuid> seen;
    int twice = 0;
    for (const auto &[gift, files] : found) {
        seen.insert(gift);
        twice += files > 1 ? 1 : 0;
    }
    EXPECT_EQ(twice, 0) << "gifts in two lists";
    EXPECT_EQ(seen, before);
}

} // namespace

// Four lists of 80 gifts, each with a conflict copy of 80 gifts of its own: their union is more than a list
// file may hold and goes on in a suite. The look is killed part way, then a launch and a look run to their
// end: every gift is in exactly one list. Until the mend a split run again wrote its suite anew, and gifts
// were left in two lists for good (19 runs of 60).
TEST_F(KillTrials, ASplitKilledAtAnyMomentLeavesEachGiftInOneList)
{
    const int splitTrials = 50;
    std::vector<QUuid> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(QUuid::createUuid());
    std::set<QUuid> all;
    const auto setUp = [&] {
        QDir(root.path()).removeRecursively();
        all.clear();
        for (const QUuid &id : ids) {
            const WishList list = listOf(id, QStringLiteral("liste"), 80, 0);
            const WishList copy = listOf(id, QStringLiteral("copie"), 80, 0);
            put(lists(), list);
            put(lists(), copy, QStringLiteral(" 2.json"));
            all.merge(giftsOf(list));
            all.merge(giftsOf(copy));
        }
    };
    setUp();
    const qint64 work = timeOfWork(QStringLiteral("look"));
    int killed = 0;
    for (int trial = 0; trial < splitTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        setUp();
        killed += runKilled(QStringLiteral("look"), work) ? 1 : 0;
        runToTheEnd(QStringLiteral("launch"));
        runToTheEnd(QStringLiteral("look"));
        expectEachGiftOnce(giftsInLists(lists()), all);
        if (HasFailure())
            break;
    }
    EXPECT_GT(killed, 0) << "every run ended before it was killed";
    std::cout << killed << " of " << splitTrials << " runs killed part way" << std::endl;
}

// A version set aside holding 150 gifts, 60 of them the list's own, taken back: the list cannot hold them
// all and goes on in a suite. Killed part way, then a launch and the take-back (of what is still offered)
// run to their end: every gift is in exactly one list, and the version is no longer offered. Until the
// mend a take-back run again left a 30-gift suite beside the version still offered (2 runs of 40).
TEST_F(KillTrials, ATakeBackKilledAtAnyMomentLeavesEachGiftInOneList)
{
    const int takeBackTrials = 50;
    const QUuid id = QUuid::createUuid();
    std::set<QUuid> all;
    const auto setUp = [&] {
        QDir(root.path()).removeRecursively();
        WishList kept = listOf(id, QStringLiteral("gardée"), 150, 0);
        WishList list = kept;
        list.items.resize(60);
        put(lists(), list);
        write(local() + QStringLiteral("/liste-illisible-1700000000.json"), ListCoding::encode(kept));
        all = giftsOf(kept);
    };
    setUp();
    const qint64 work = timeOfWork(QStringLiteral("take-back"));
    int killed = 0;
    for (int trial = 0; trial < takeBackTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        setUp();
        killed += runKilled(QStringLiteral("take-back"), work) ? 1 : 0;
        runToTheEnd(QStringLiteral("launch"));
        runToTheEnd(QStringLiteral("take-back"));
        expectEachGiftOnce(giftsInLists(lists()), all);
        EXPECT_TRUE(QDir(local()).entryList({QStringLiteral("liste-illisible-*.json")}, QDir::Files).isEmpty());
        if (HasFailure())
            break;
    }
    EXPECT_GT(killed, 0) << "every run ended before it was killed";
    std::cout << killed << " of " << takeBackTrials << " runs killed part way" << std::endl;
}
