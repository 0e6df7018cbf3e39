#include "Platform/FileSystem.h"

#include "FsyncSpy.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

class FileSystem_ : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString path(const QString &name) const { return root.path() + '/' + name; }

    static void put(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray get(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void setTime(const QString &file, qint64 seconds, long nanoseconds)
    {
        const struct timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.toUtf8().constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    QStringList names(const QString &folder = {}) const
    {
        return QDir(folder.isEmpty() ? root.path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    static mode_t modeOf(const QString &file)
    {
        struct stat info;
        return ::lstat(file.toUtf8().constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    // The three ways a file is written over: a save in an own folder, a save to a chosen path, a copy.
    using Writer = std::function<bool(const QString &target, FileSystem::ErrorOut error)>;
    std::vector<std::pair<const char *, Writer>> writers()
    {
        put(path("source"), "copie");
        return {
            {"own", [](const QString &f, FileSystem::ErrorOut e) { return FileSystem::writeAtomically(f, "neuf", e); }},
            {"chosen",
             [](const QString &f, FileSystem::ErrorOut e) {
                 return FileSystem::writeAtomically(f, "neuf", e, FileSystem::Origin::chosen);
             }},
            {"copy",
             [this](const QString &f, FileSystem::ErrorOut e) { return FileSystem::copyRegular(path("source"), f, e); }},
        };
    }
};

} // namespace

TEST_F(FileSystem_, AtomicWritesReplaceALinkAndLeaveNoTemporary)
{
    put(path("cible"), "à garder");
    ASSERT_TRUE(QFile::link(path("cible"), path("lien")));
    QString error;
    ASSERT_TRUE(FileSystem::writeAtomically(path("lien"), "nouveau", &error)) << error.toStdString();
    EXPECT_EQ(get(path("cible")), "à garder");
    EXPECT_EQ(FileSystem::kind(path("lien")), FileSystem::Kind::regular);
    EXPECT_EQ(get(path("lien")), "nouveau");
    ASSERT_TRUE(FileSystem::writeAtomically(path("lien"), "encore"));
    EXPECT_EQ(get(path("lien")), "encore");
    EXPECT_EQ(names(), (QStringList{"cible", "lien"}));
}

TEST_F(FileSystem_, AFailedWriteSaysWhyAndLeavesNothing)
{
    QString error;
    EXPECT_FALSE(FileSystem::writeAtomically(path("absent/f"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    QDir().mkpath(path("dossier"));
    EXPECT_FALSE(FileSystem::writeAtomically(path("dossier"), "x", &error)); // a folder is not replaced
    EXPECT_EQ(names(), QStringList{"dossier"});
    EXPECT_TRUE(QDir(path("dossier")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// The cause of a refused write travels as a value, whichever way the file is written, and the refusal
// leaves nothing behind: a missing folder (or a link in its place), a read-only folder, a full disk.
TEST_F(FileSystem_, ARefusedWriteNamesItsCause)
{
    using Cause = FileSystem::Cause;
    QDir().mkpath(path("ailleurs"));
    QDir().mkpath(path("lecture"));
    QDir().mkpath(path("dossier/cible"));
    ASSERT_TRUE(QFile::link(path("ailleurs"), path("lien")));
    TestSupport::ReadOnlyFolder readOnly(path("lecture"));
    TestSupport::SmallDisk disk(path("disque"), 64 * 1024);
    if (disk.made())
        disk.fill();
    struct Case {
        const char *what;
        QString target;
        Cause cause;
        bool made = true;
    };
    const Case cases[] = {
        {"missing folder", path("absent/f"), Cause::folderMissing},
        {"read-only folder", path("lecture/f"), Cause::readOnly, readOnly.made()},
        {"full disk", path("disque/f"), Cause::full, disk.made()},
        {"a folder at the target", path("dossier/cible"), Cause::other},
    };
    for (const auto &[way, write] : writers()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(way) + ", " + c.what);
            if (!c.made)
                continue;
            FileSystem::Error error;
            EXPECT_FALSE(write(c.target, &error));
            EXPECT_EQ(error.cause(), c.cause) << error.code;
            EXPECT_EQ(error.text, QString::fromLocal8Bit(std::strerror(error.code)));
        }
        // A link in the folder's place: only a chosen path follows it.
        FileSystem::Error error;
        EXPECT_EQ(write(path("lien/f"), &error), std::string(way) == "chosen") << way;
        if (std::string(way) != "chosen") {
            EXPECT_EQ(error.cause(), Cause::folderMissing) << way;
        }
        QFile::remove(path("ailleurs/f"));
    }
    for (const char *folder : {"lecture", "disque", "dossier/cible", "ailleurs"})
        EXPECT_TRUE(names(path(folder)).filter(".tmp").isEmpty()) << folder;
    if (!readOnly.made() || !disk.made())
        std::cout << "[   NOTE   ] not tried here: " << readOnly.why().toStdString() << " "
                  << disk.why().toStdString() << std::endl;
}

TEST_F(FileSystem_, OnlyRegularFilesAreRead)
{
    put(path("f"), "contenu");
    ASSERT_TRUE(QFile::link(path("f"), path("lien")));
    QDir().mkpath(path("dossier"));
    ASSERT_EQ(::mkfifo(path("fifo").toUtf8().constData(), 0600), 0);
    EXPECT_EQ(FileSystem::readRegular(path("f")), QByteArray("contenu"));
    QString error;
    for (const char *name : {"lien", "dossier", "fifo", "absent"}) {
        EXPECT_FALSE(FileSystem::readRegular(path(name), &error)) << name; // a FIFO does not block
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(FileSystem::kind(path("lien")), FileSystem::Kind::link);
    EXPECT_EQ(FileSystem::kind(path("dossier")), FileSystem::Kind::folder);
    EXPECT_EQ(FileSystem::kind(path("fifo")), FileSystem::Kind::other);
    EXPECT_EQ(FileSystem::kind(path("absent")), FileSystem::Kind::missing);
    ASSERT_TRUE(QFile::link(path("absent"), path("pendant")));
    EXPECT_TRUE(FileSystem::exists(path("pendant"))); // a dangling link is something
}

// A file over the most asked for is refused from its size, before anything is read: a sparse
// terabyte answers at once.
TEST_F(FileSystem_, AReadRefusesAFileOverTheMostAskedFor)
{
    put(path("juste"), QByteArray(1000, 'a'));
    put(path("trop"), QByteArray(1001, 'a'));
    QFile huge(path("enorme"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(1) << 40));
    huge.close();
    EXPECT_EQ(FileSystem::readRegular(path("juste"), nullptr, 1000), QByteArray(1000, 'a'));
    for (const char *name : {"trop", "enorme"}) {
        QString error;
        EXPECT_FALSE(FileSystem::readRegular(path(name), &error, 1000)) << name;
        EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(EFBIG))) << name;
    }
}

TEST_F(FileSystem_, CopiesKeepTheModificationDateToTheNanosecond)
{
    put(path("source"), "octets");
    setTime(path("source"), 1600000000, 123456789);
    ASSERT_TRUE(FileSystem::copyRegular(path("source"), path("copie")));
    EXPECT_EQ(get(path("copie")), "octets");
    EXPECT_EQ(FileSystem::modificationTime(path("copie"))->time_since_epoch().count(), 1600000000123456789LL);

    // Over a link: replaced, its target untouched. From a link: refused.
    put(path("cible"), "garder");
    ASSERT_TRUE(QFile::link(path("cible"), path("lien")));
    ASSERT_TRUE(FileSystem::copyRegular(path("source"), path("lien")));
    EXPECT_EQ(get(path("cible")), "garder");
    EXPECT_EQ(get(path("lien")), "octets");
    ASSERT_TRUE(QFile::link(path("cible"), path("lien2")));
    EXPECT_FALSE(FileSystem::copyRegular(path("lien2"), path("copie2")));
    EXPECT_FALSE(FileSystem::exists(path("copie2")));
}

TEST_F(FileSystem_, ListingsAreSortedWithDatesAndWithoutHiddenEntries)
{
    for (const char *name : {"b", "A", "a", ".cache", "é"})
        put(path(name), name);
    setTime(path("a"), 1500000000, 7);
    const auto all = FileSystem::list(root.path());
    ASSERT_TRUE(all);
    QStringList got;
    for (const auto &entry : *all)
        got.append(entry.name);
    EXPECT_EQ(got, (QStringList{"A", "a", "b", "é"}));
    EXPECT_EQ((*all)[1].modified->time_since_epoch().count(), 1500000000000000007LL);
    EXPECT_EQ((*all)[1].kind, FileSystem::Kind::regular);
    EXPECT_EQ((*all)[1].size, 1);
    EXPECT_EQ(FileSystem::list(root.path(), false)->size(), 5u);
    EXPECT_FALSE(FileSystem::list(path("absent")));
    EXPECT_FALSE(FileSystem::list(path("a")));
}

TEST_F(FileSystem_, RenamingNeverReplaces)
{
    put(path("a"), "a");
    put(path("b"), "b");
    EXPECT_FALSE(FileSystem::rename(path("a"), path("b")));
    EXPECT_EQ(get(path("b")), "b");
    QDir().mkpath(path("vide"));
    EXPECT_FALSE(FileSystem::rename(path("a"), path("vide")));
    EXPECT_TRUE(FileSystem::rename(path("a"), path("c")));
    EXPECT_EQ(get(path("c")), "a");
}

TEST_F(FileSystem_, RemovingATreeNeverFollowsLinks)
{
    QTemporaryDir outside;
    put(outside.path() + "/garder", "x");
    QDir().mkpath(path("arbre/sous"));
    put(path("arbre/sous/f"), "f");
    ASSERT_TRUE(QFile::link(outside.path(), path("arbre/lien")));
    EXPECT_TRUE(FileSystem::removeAll(path("arbre")));
    EXPECT_FALSE(FileSystem::exists(path("arbre")));
    EXPECT_TRUE(QFile::exists(outside.path() + "/garder"));
}

TEST_F(FileSystem_, NamesAreUtf8WhateverTheLocale)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const QString folder = path("Découpages/sous");
    EXPECT_TRUE(FileSystem::makeFolders(folder));
    EXPECT_TRUE(FileSystem::writeAtomically(folder + "/é.png", "x"));
    EXPECT_EQ(FileSystem::readRegular(folder + "/é.png"), QByteArray("x"));
    std::setlocale(LC_ALL, before.c_str());
    // On disk, the UTF-8 bytes.
    struct stat info;
    EXPECT_EQ(::stat((root.path().toUtf8() + "/D\xc3\xa9"
                                             "coupages/sous/\xc3\xa9.png")
                         .constData(),
                     &info),
              0);
    EXPECT_EQ(FileSystem::list(path("Découpages"))->front().name, "sous");
}

// A link standing where a folder should be is not walked through: every operation inside it fails,
// says why, and leaves the folder it points to as it was.
TEST_F(FileSystem_, NothingIsDoneInsideALinkedFolder)
{
    QDir().mkpath(path("vrai/sous"));
    put(path("vrai/f"), "privé");
    put(path("ici"), "ici");
    ASSERT_TRUE(QFile::link(path("vrai"), path("lien")));
    const QStringList inside{"f", "sous"};
    const std::vector<std::pair<const char *, std::function<bool(QString *)>>> operations{
        {"list", [&](QString *e) { return FileSystem::list(path("lien"), false, e).has_value(); }},
        {"read", [&](QString *e) { return FileSystem::readRegular(path("lien/f"), e).has_value(); }},
        {"write", [&](QString *e) { return FileSystem::writeAtomically(path("lien/g"), "x", e); }},
        {"copy from", [&](QString *e) { return FileSystem::copyRegular(path("lien/f"), path("copie"), e); }},
        {"copy into", [&](QString *e) { return FileSystem::copyRegular(path("ici"), path("lien/g"), e); }},
        {"rename from", [&](QString *e) { return FileSystem::rename(path("lien/f"), path("pris"), e); }},
        {"rename into", [&](QString *e) { return FileSystem::rename(path("ici"), path("lien/g"), e); }},
        {"make folders", [&](QString *e) { return FileSystem::makeFolders(path("lien"), e); }},
        {"remove", [&](QString *) { return FileSystem::remove(path("lien/f")); }},
        {"remove folder", [&](QString *) { return FileSystem::remove(path("lien/sous")); }},
        {"remove tree", [&](QString *) { return FileSystem::removeAll(path("lien/sous")); }},
    };
    for (const auto &[name, operation] : operations) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_FALSE(operation(&error));
        if (std::string(name).rfind("remove", 0) != 0) {
            EXPECT_FALSE(error.isEmpty());
        }
        EXPECT_EQ(QDir(path("vrai")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  inside);
        EXPECT_EQ(get(path("vrai/f")), "privé");
        EXPECT_EQ(names(), (QStringList{"ici", "lien", "vrai"}));
    }
    // The link itself is an entry like any other: it can be removed, never its target.
    EXPECT_TRUE(FileSystem::removeAll(path("lien")));
    EXPECT_EQ(get(path("vrai/f")), "privé");
}

// A folder reached through links, as a person's Pictures folder kept on another disk: a save to a path
// the person chose lands in the real folder, atomically; the application's own folders still refuse it.
TEST_F(FileSystem_, AChosenPathFollowsLinksToItsFolder)
{
    QDir().mkpath(path("disque/Images"));
    ASSERT_TRUE(QFile::link(path("disque/Images"), path("Images")));
    ASSERT_TRUE(QFile::link(path("Images"), path("Raccourci"))); // a link to a link
    put(path("ailleurs"), "à garder");
    ASSERT_TRUE(QFile::link(path("ailleurs"), path("disque/Images/lien.png")));
    for (const char *folder : {"Images", "Raccourci"}) {
        SCOPED_TRACE(folder);
        const QString file = path(folder) + "/liste.png";
        QString error;
        ASSERT_TRUE(FileSystem::writeAtomically(file, folder, &error, FileSystem::Origin::chosen))
            << error.toStdString();
        EXPECT_EQ(get(path("disque/Images/liste.png")), folder);
        EXPECT_FALSE(FileSystem::writeAtomically(file, "x", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // A link standing at the file itself is replaced, never written through.
    ASSERT_TRUE(
        FileSystem::writeAtomically(path("Images/lien.png"), "neuf", nullptr, FileSystem::Origin::chosen));
    EXPECT_EQ(get(path("ailleurs")), "à garder");
    EXPECT_EQ(get(path("disque/Images/lien.png")), "neuf");
    EXPECT_EQ(FileSystem::kind(path("disque/Images/lien.png")), FileSystem::Kind::regular);
    EXPECT_EQ(names(path("disque/Images")), (QStringList{"lien.png", "liste.png"}));
    EXPECT_EQ(FileSystem::kind(path("Images")), FileSystem::Kind::link);
}

// Writing over a file keeps who may read it; a new file, or one in place of a link, gets the default.
TEST_F(FileSystem_, AReplacedFileKeepsItsPermissionBits)
{
    const mode_t umask = ::umask(022);
    for (const auto &[name, write] : writers()) {
        SCOPED_TRACE(name);
        const QString file = path("liste.png");
        for (const mode_t mode : {0600, 0640, 0444, 0755}) {
            put(file, "vieux");
            ASSERT_EQ(::chmod(file.toUtf8().constData(), mode), 0);
            ASSERT_TRUE(write(file, nullptr));
            EXPECT_EQ(modeOf(file), mode);
        }
        QFile::remove(file);
        ASSERT_TRUE(write(file, nullptr));
        EXPECT_EQ(modeOf(file), 0644u);
        put(path("cible"), "x");
        ASSERT_EQ(::chmod(path("cible").toUtf8().constData(), 0600), 0);
        ASSERT_TRUE(QFile::remove(file) && QFile::link(path("cible"), file));
        ASSERT_TRUE(write(file, nullptr));
        EXPECT_EQ(modeOf(file), 0644u);
        EXPECT_EQ(modeOf(path("cible")), 0600u);
        QFile::remove(file);
    }
    ::umask(umask);
}

// The file is flushed, renamed, then its folder is flushed, so that a crash cannot bring the old file back.
TEST_F(FileSystem_, ASaveFlushesItsFolderOnceRenamed)
{
    const QString folder = QFileInfo(root.path()).canonicalFilePath();
    for (const auto &[name, write] : writers()) {
        SCOPED_TRACE(name);
        put(path("f"), "vieux");
        FsyncSpy::start();
        const bool written = write(path("f"), nullptr);
        const std::vector<FsyncSpy::Call> calls = FsyncSpy::stop();
        ASSERT_TRUE(written);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_FALSE(calls[0].folder);
        EXPECT_TRUE(FileSystem::isTemporaryName(QFileInfo(calls[0].path).fileName()))
            << calls[0].path.toStdString();
        EXPECT_TRUE(calls[1].folder);
        EXPECT_EQ(calls[1].path, folder);
        EXPECT_EQ(calls[1].names, (QStringList{"f", "source"})); // the temporary already renamed
    }
}

// The longest names a file may have still get their hidden temporary: its name is cut short, at a
// character's end, and the start-up clean-up still recognises it.
TEST_F(FileSystem_, TheLongestNamesGetATemporaryThatFits)
{
    const QString longNames[] = {QString(255, QLatin1Char('a')), QString(125, QChar(0xE9)) + ".png",
                                 QStringLiteral("🎁").repeated(62) + ".pdf", QString(230, QLatin1Char('b'))};
    for (const QString &name : longNames) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_LE(name.toUtf8().size(), 255);
        FsyncSpy::start();
        QString error;
        const bool written = FileSystem::writeAtomically(path(name), "x", &error, FileSystem::Origin::chosen);
        const std::vector<FsyncSpy::Call> calls = FsyncSpy::stop();
        ASSERT_TRUE(written) << error.toStdString();
        EXPECT_EQ(get(path(name)), "x");
        ASSERT_FALSE(calls.empty());
        const QString temporary = QFileInfo(calls[0].path).fileName();
        EXPECT_FALSE(temporary.contains(QChar::ReplacementCharacter));
        EXPECT_TRUE(temporary.startsWith("." + name.left(20)));
        EXPECT_TRUE(FileSystem::isTemporaryName(temporary));

        // Left behind by a save killed midway: removed at the next start.
        put(path(temporary), "reste");
        setTime(path(temporary), 1500000000, 0);
        EXPECT_EQ(FileSystem::removeTemporaries(root.path(),
                                                FileSystem::FileTime(std::chrono::seconds(1600000000))),
                  1);
        EXPECT_EQ(names(), QStringList{name});
        QFile::remove(path(name));
    }
}

// A checked replace tells the caller what it replaces: what was there when it looked, and, where the
// file system swaps, what the swap took out of place; declined, it leaves the target and nothing else.
TEST_F(FileSystem_, ACheckedReplaceHandsBackWhatItLookedAtAndWhatItDisplaced)
{
    using Result = FileSystem::Replacement::Result;
    struct Case {
        const char *label;
        std::function<void()> before; // what is at "f" first
        bool accept;
        Result result;
        std::optional<FileSystem::Kind> seen;
        std::optional<QByteArray> displaced;
        QByteArray after; // "f" at the end
    };
    const Case cases[] = {
        {"nothing there", [] {}, true, Result::replaced, std::nullopt, std::nullopt, "neuf"},
        {"a file", [this] { put(path("f"), "ancien"); }, true, Result::replaced, FileSystem::Kind::regular,
         QByteArray("ancien"), "neuf"},
        {"declined", [this] { put(path("f"), "ancien"); }, false, Result::declined, FileSystem::Kind::regular,
         std::nullopt, "ancien"},
        {"a link, never written through",
         [this] {
             put(path("cible"), "à garder");
             ASSERT_TRUE(QFile::link(path("cible"), path("f")));
         },
         true, Result::replaced, FileSystem::Kind::link, std::nullopt, "neuf"},
        {"a folder, never replaced", [this] { QDir().mkpath(path("f")); }, true, Result::failed, std::nullopt,
         std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        c.before();
        std::optional<FileSystem::Kind> given;
        const FileSystem::Replacement r =
            FileSystem::replaceChecked(path("f"), "neuf", [&](const std::optional<FileSystem::Entry> &at) {
                given = at ? std::optional(at->kind) : std::nullopt;
                return c.accept;
            });
        EXPECT_EQ(r.result, c.result);
        if (c.result != Result::failed) {
            EXPECT_EQ(given, c.seen);
            EXPECT_EQ(get(path("f")), c.after);
        } else {
            EXPECT_EQ(r.code, EISDIR);
        }
        if (c.result == Result::replaced) {
            EXPECT_TRUE(r.swapped);
            EXPECT_EQ(r.displaced, c.displaced);
            EXPECT_EQ(r.placed.inode, FileSystem::entry(path("f"))->inode);
        }
        EXPECT_TRUE(names().filter(".tmp").isEmpty()) << names().join(' ').toStdString();
        if (QFileInfo::exists(path("cible"))) {
            EXPECT_EQ(get(path("cible")), "à garder");
        }
        QDir(path("f")).removeRecursively();
        QFile::remove(path("f"));
        QFile::remove(path("cible"));
    }
}

// Another writer's file landing between the look and the swap is handed back, never lost unseen.
TEST_F(FileSystem_, AFileWrittenBetweenTheLookAndTheSwapIsHandedBack)
{
    put(path("f"), "vu");
    const FileSystem::Replacement r = FileSystem::replaceChecked(path("f"), "le mien", [&](const auto &) {
        EXPECT_TRUE(FileSystem::writeAtomically(path("f"), "écrit entre-temps"));
        return true;
    });
    ASSERT_EQ(r.result, FileSystem::Replacement::Result::replaced);
    ASSERT_TRUE(r.swapped) << "this file system cannot swap";
    EXPECT_EQ(r.displaced, QByteArray("écrit entre-temps"));
    EXPECT_EQ(get(path("f")), "le mien");
    EXPECT_EQ(names(), QStringList{"f"});
}
