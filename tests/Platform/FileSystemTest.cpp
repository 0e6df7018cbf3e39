#include "Platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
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
    QStringList names() const
    {
        return QDir(root.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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
