#include "StorageFixture.h"
#include "StorageProbe.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QRegularExpression>
#include <thread>

namespace {

class Backup : public StorageFixture {
protected:
    QString today() const { return backups() + "/2024-12-01"; }

    // Two lists on disk: one with two pictures (one of them gone), one undecodable; plus strays.
    void populate()
    {
        first = listWith("première", {gift("P1.png"), gift("ABSENTE.png")});
        second = listWith("deuxième", {gift("P2.png"), gift("P1.png")});
        writeList(first);
        writeList(second);
        broken = QUuid::createUuid();
        write(lists() + '/' + text(broken) + ".json", "{ pas fini");
        write(lists() + '/' + text(first.id) + " 2.json", ListCoding::encode(first)); // a conflict copy
        write(lists() + "/notes.json", "{}");
        write(lists() + "/." + text(second.id) + ".json", "{}");
        write(images() + "/P1.png", png(4, 4, Qt::red));
        write(images() + "/P2.png", png(4, 4, Qt::green));
        write(images() + "/INUTILE.png", png());
        setTime(images() + "/P1.png", 1600000000, 250);
    }

    WishList first, second;
    QUuid broken;
};

} // namespace

TEST_F(Backup, DayNamesAreLocalDates)
{
    EXPECT_EQ(Backups::dayName(QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::LocalTime)), "2024-01-02");
    EXPECT_EQ(Backups::dayName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::LocalTime)),
              "2024-12-31");
}

TEST_F(Backup, ADayFolderHoldsTheListsAndThePicturesTheyUse)
{
    populate();
    auto storage = make();
    storage->backups().backUpIfNeeded();

    const QStringList expected = {
        "listes",
        "listes/" + text(broken) + ".json",
        "listes/" + text(first.id) + ".json",
        "listes/" + text(second.id) + ".json",
        "Découpages",
        "Découpages/P1.png",
        "Découpages/P2.png",
    };
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(tree(today()), sorted);
    EXPECT_EQ(
        tree(backups()), QStringList{"2024-12-01"} + [&] {
            QStringList inside;
            for (const QString &path : sorted)
                inside.append("2024-12-01/" + path);
            return inside;
        }());
    EXPECT_EQ(read(today() + "/listes/" + text(broken) + ".json"), "{ pas fini");
    EXPECT_EQ(read(today() + "/listes/" + text(first.id) + ".json"), ListCoding::encode(first));
    EXPECT_EQ(read(today() + "/Découpages/P2.png"), read(images() + "/P2.png"));
    EXPECT_EQ(FileSystem::modificationTime(today() + "/Découpages/P1.png"),
              FileSystem::modificationTime(images() + "/P1.png"));
    EXPECT_EQ(journal(), QStringList{"sauvegarde du jour : 3 liste(s)"});
}

TEST_F(Backup, OnceADay)
{
    populate();
    auto storage = make();
    storage->backups().backUpIfNeeded();
    QFile::remove(lists() + '/' + text(second.id) + ".json");
    storage->backups().backUpIfNeeded();
    EXPECT_TRUE(isFile(today() + "/listes/" + text(second.id) + ".json"));
    EXPECT_EQ(journal().size(), 1);

    clock->advance(86400);
    storage->backups().backUpIfNeeded();
    EXPECT_TRUE(FileSystem::exists(backups() + "/2024-12-02/listes/" + text(first.id) + ".json"));
    EXPECT_FALSE(FileSystem::exists(backups() + "/2024-12-02/listes/" + text(second.id) + ".json"));
    EXPECT_EQ(journal().last(), "sauvegarde du jour : 2 liste(s)");
}

TEST_F(Backup, NothingWithoutLists)
{
    write(lists() + "/notes.json", "{}");
    auto storage = make();
    storage->backups().backUpIfNeeded();
    EXPECT_FALSE(FileSystem::exists(backups()));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(Backup, NothingInScratchMode)
{
    populate();
    auto storage = make(true);
    storage->backups().backUpIfNeeded();
    EXPECT_FALSE(FileSystem::exists(backups()));
}

TEST_F(Backup, KeepsTheThirtyNewestDaysAndLeavesEverythingElse)
{
    populate();
    QStringList days;
    for (int i = 0; i < 31; ++i) {
        const QString day = Backups::dayName(QDateTime(QDate(2024, 10, 1).addDays(i), QTime(12, 0)));
        days.append(day);
        QDir().mkpath(backups() + '/' + day + "/listes");
    }
    QDir().mkpath(backups() + "/.cache");
    QDir().mkpath(backups() + "/mes notes");
    write(backups() + "/2024-13-45", "pas une date");
    write(backups() + "/0001-01-01 copie", "x");
    auto storage = make();
    storage->backups().backUpIfNeeded();

    // 32 days now: the two oldest go.
    QStringList left;
    const auto entries = FileSystem::list(backups(), false);
    ASSERT_TRUE(entries);
    for (const auto &entry : *entries)
        left.append(entry.name);
    QStringList expected = days.mid(2);
    expected << "2024-12-01"
             << ".cache"
             << "mes notes"
             << "2024-13-45"
             << "0001-01-01 copie";
    expected.sort();
    left.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(Backup, ALeftoverTemporaryFolderIsReplaced)
{
    populate();
    write(backups() + "/.2024-12-01-en-cours/listes/VIEUX.json", "{}");
    auto storage = make();
    storage->backups().backUpIfNeeded();
    EXPECT_FALSE(FileSystem::exists(backups() + "/.2024-12-01-en-cours"));
    EXPECT_FALSE(FileSystem::exists(today() + "/listes/VIEUX.json"));
    EXPECT_TRUE(isFile(today() + "/listes/" + text(first.id) + ".json"));
}

TEST_F(Backup, AFailureIsJournaledAndTriedAgain)
{
    populate();
    write(backups(), "un fichier, pas un dossier");
    auto storage = make();
    storage->backups().backUpIfNeeded();
    ASSERT_EQ(journal().size(), 1);
    EXPECT_TRUE(journal()[0].startsWith("sauvegarde impossible : ")) << journal()[0].toStdString();

    QFile::remove(backups());
    storage->backups().backUpIfNeeded();
    EXPECT_EQ(journal().last(), "sauvegarde du jour : 3 liste(s)");
    EXPECT_FALSE(FileSystem::exists(backups() + "/.2024-12-01-en-cours"));
}

TEST_F(Backup, TwoAtOnceMakeOneDay)
{
    populate();
    auto storage = make();
    auto other = make(); // another instance on the same folders
    std::thread a([&] { storage->backups().backUpIfNeeded(); });
    std::thread b([&] { other->backups().backUpIfNeeded(); });
    a.join();
    b.join();
    EXPECT_EQ(tree(backups()).filter(QRegularExpression("^2024-12-01$")).size(), 1);
    EXPECT_FALSE(FileSystem::exists(backups() + "/.2024-12-01-en-cours"));
    EXPECT_TRUE(isFile(today() + "/listes/" + text(first.id) + ".json"));
    // Either both ran one after the other (one made it, the other found it) or one stood aside and said so.
    const QStringList lines = journal();
    EXPECT_EQ(lines.filter(QRegularExpression("^sauvegarde du jour")),
              QStringList{"sauvegarde du jour : 3 liste(s)"});
    EXPECT_EQ(lines.filter(QRegularExpression("^sauvegarde laissée : verrou ")).size(), lines.size() - 1);
}

// A kill between making the lock and writing its owner in it leaves an empty lock: once a minute old
// it is taken over. Every backup a lock keeps out is journaled with the lock's owner and age.
TEST_F(Backup, AnOwnerlessLockIsTakenOverOnceOld)
{
    populate();
    const QString lock = local() + "/.sauvegarde.lock";
    const qint64 now = clock->now().toSecsSinceEpoch();
    write(lock, "");
    setTime(lock, now - 10);
    auto storage = make();
    storage->backups().backUpIfNeeded();
    EXPECT_FALSE(FileSystem::exists(today()));
    EXPECT_EQ(journal(), QStringList{"sauvegarde laissée : verrou sans propriétaire lisible, depuis 10 s"});

    setTime(lock, now - 600);
    storage->backups().backUpIfNeeded();
    EXPECT_TRUE(isFile(today() + "/listes/" + text(first.id) + ".json"));
    EXPECT_EQ(journal().mid(1), (QStringList{"verrou de sauvegarde sans propriétaire repris (depuis 600 s)",
                                             "sauvegarde du jour : 3 liste(s)"}));
    EXPECT_FALSE(FileSystem::exists(lock));
}

// A lock without an owner dated in the future (the clock set back since) is taken over at once, beyond
// a minute's tolerance; until then it kept every backup out until the clock reached its date. One that
// names another machine (a local folder shared between machines) stays while it may still be in use:
// that machine's clock is not this one's. Left unchanged for days (no backup takes that long), it is
// taken over; until the mend it kept every backup out for good, with only a journal line.
TEST_F(Backup, AnOwnerlessLockFromTheFutureIsTakenOverAnotherMachinesOnceDaysOld)
{
    struct Case {
        const char *what;
        QByteArray content;
        qint64 age; // seconds; negative in the future
        bool taken;
        QString line;
    };
    const QByteArray elsewhere = "4242\nhollyquill\nune-autre-machine\n";
    const Case cases[] = {
        {"ownerless, two hours ahead", "", -7200, true,
         "verrou de sauvegarde daté du futur repris (7200 s d'avance, sans propriétaire lisible)"},
        {"another machine's, a day ahead", elsewhere, -86400, false,
         "sauvegarde laissée : verrou tenu par hollyquill (pid 4242, une-autre-machine), depuis -86400 s"},
        {"another machine's, a year old", elsewhere, 365 * 86400, true,
         "verrou de sauvegarde d'une autre machine repris (tenu par hollyquill (pid 4242, une-autre-machine), "
         "depuis 31536000 s)"},
        {"another machine's, three days old", elsewhere, 3 * 86400, true,
         "verrou de sauvegarde d'une autre machine repris (tenu par hollyquill (pid 4242, une-autre-machine), "
         "depuis 259200 s)"},
        {"ownerless, half a minute ahead", "", -30, false,
         "sauvegarde laissée : verrou sans propriétaire lisible, depuis -30 s"},
        {"another machine's, an hour old", elsewhere, 3600, false,
         "sauvegarde laissée : verrou tenu par hollyquill (pid 4242, une-autre-machine), depuis 3600 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        populate();
        auto storage = make();
        const QString lock = local() + "/.sauvegarde.lock";
        write(lock, c.content);
        setTime(lock, clock->now().toSecsSinceEpoch() - c.age);
        const qsizetype before = journal().size();
        storage->backups().backUpIfNeeded();
        EXPECT_EQ(FileSystem::exists(today()), c.taken);
        ASSERT_GT(journal().size(), before);
        EXPECT_EQ(journal().at(before).toStdString(), c.line.toStdString());
        EXPECT_EQ(FileSystem::exists(lock), !c.taken);
    }
}

TEST_F(Backup, ALockWhoseOwnerRunsKeepsTheBackupOutWhateverItsAge)
{
    populate();
    auto storage = make();
    QLockFile held(local() + "/.sauvegarde.lock");
    ASSERT_TRUE(held.tryLock(0));
    setTime(held.fileName(), clock->now().toSecsSinceEpoch() - 7200);
    storage->backups().backUpIfNeeded();
    EXPECT_FALSE(FileSystem::exists(today()));
    ASSERT_EQ(journal().size(), 1);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_TRUE(QRegularExpression("^sauvegarde laissée : verrou tenu par .* \\(pid " + pid +
                                   ", .*\\), depuis 7200 s$")
                    .match(journal()[0])
                    .hasMatch())
        << journal()[0].toStdString();

    held.unlock();
    storage->backups().backUpIfNeeded();
    EXPECT_EQ(journal().last(), "sauvegarde du jour : 3 liste(s)");
}

TEST_F(Backup, UnsafePictureNamesAreNotCopied)
{
    const QString outsideName = root.path() + "/dehors.png";
    write(outsideName, png());
    write(local() + "/x.png", png());
    write(images() + "/.cachee.png", png());
    write(images() + "/a/b.png", png());
    ASSERT_TRUE(QFile::link(outsideName, images() + "/lien.png"));
    const WishList list = listWith("piège", {gift("../x.png"), gift(outsideName), gift("a/b.png"), gift(".."),
                                             gift(".cachee.png"), gift("lien.png"), gift("")});
    writeList(list);
    auto storage = make();
    storage->backups().backUpIfNeeded();
    EXPECT_EQ(tree(today() + "/Découpages"), QStringList());
    EXPECT_EQ(tree(today()), (QStringList{"Découpages", "listes", "listes/" + text(list.id) + ".json"}));
    EXPECT_EQ(tree(backups()).filter("x.png"), QStringList());
}

TEST_F(Backup, ALostLocalFolderIsMadeAgainOrTheFailureJournaled)
{
    const QString cloud = root.path() + "/nuage";
    const WishList list = listWith("dans le nuage");
    write(cloud + "/listes/" + text(list.id) + ".json", ListCoding::encode(list));
    auto storage = make();
    StorageProbe::setWorkingFolder(*storage, cloud, true);

    // A file where the local folder was: no backup, and the journal says why.
    QDir(local()).removeRecursively();
    write(local(), "un fichier");
    storage->backups().backUpIfNeeded();
    ASSERT_EQ(journal().size(), 1);
    EXPECT_TRUE(journal()[0].startsWith("sauvegarde impossible : ")) << journal()[0].toStdString();

    // The local folder gone: made again by the day's backup.
    QFile::remove(local());
    storage->backups().backUpIfNeeded();
    EXPECT_EQ(journal().last(), "sauvegarde du jour : 1 liste(s)");
    EXPECT_TRUE(isFile(today() + "/listes/" + text(list.id) + ".json"));
}

TEST_F(Backup, APictureNameBeginningWithAColonIsCopiedFromThePicturesFolder)
{
    const WishList list = listWith("deux points", {gift(":deux-points.png")});
    writeList(list);
    write(images() + "/:deux-points.png", png(4, 4, Qt::blue));
    auto storage = make();
    storage->backups().backUpIfNeeded();
    EXPECT_EQ(read(today() + "/Découpages/:deux-points.png"), read(images() + "/:deux-points.png"));
}

// Quitting stops a backup under way at its next file: what is left is no backup or a whole one, never
// a half-written day folder, and nothing starts afterwards.
TEST_F(Backup, AStoppedBackupLeavesNothingHalfWritten)
{
    std::vector<WishItem> many;
    for (int i = 0; i < 400; ++i) {
        const QString name = QStringLiteral("G%1.png").arg(i);
        many.push_back(gift(name));
        write(images() + '/' + name, png(4, 4, Qt::blue));
    }
    writeList(listWith("beaucoup", many));
    auto storage = make();
    std::thread running([&] { storage->backups().backUpIfNeeded(); });
    storage->backups().stop();
    running.join();

    const QStringList left = tree(backups());
    if (!left.isEmpty()) {
        EXPECT_TRUE(left.contains("2024-12-01/Découpages/G399.png")) << left.join(' ').toStdString();
        EXPECT_EQ(left.filter("-en-cours").size(), 0) << left.join(' ').toStdString();
    }

    QDir(backups()).removeRecursively();
    storage->backups().backUpIfNeeded();
    EXPECT_FALSE(QFileInfo::exists(today()));
}
