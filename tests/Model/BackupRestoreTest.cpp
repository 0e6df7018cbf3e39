#include "StorageFixture.h"
#include "Model/ListShelves.h"

namespace {

class BackupRestore : public StorageFixture {
protected:
    QString day() const { return backups() + "/2024-12-01"; }

    // A backup of one list with two pictures, made by the storage itself.
    void SetUp() override
    {
        kept = listWith("gardée", {gift("K1.png"), gift("K2.png")});
        writeList(kept);
        write(images() + "/K1.png", png(4, 4, Qt::red));
        write(images() + "/K2.png", png(4, 4, Qt::green));
        storage = make();
        storage->backups().backUpIfNeeded();
        ASSERT_TRUE(isFile(day() + "/listes/" + text(kept.id) + ".json"));
    }

    WishList kept;
    std::unique_ptr<Storage> storage;
};

} // namespace

TEST_F(BackupRestore, ListsThatAreAlreadyThereAreNotAdded)
{
    EXPECT_EQ(storage->backups().restore(day()), 0);
    EXPECT_EQ(storage->files().count(), 1);
    EXPECT_EQ(journal().last(), "sauvegarde restaurée : 0 liste(s)");
}

TEST_F(BackupRestore, AnEditedListComesBackBesideTheCurrentOne)
{
    WishList edited = kept;
    edited.title = "modifiée";
    storage->files().save(edited);
    EXPECT_EQ(storage->backups().restore(day()), 1);
    EXPECT_EQ(storage->files().load(kept.id), edited);
    const auto all = ListShelves::summaries(storage->files());
    ASSERT_EQ(all.size(), 2u);
    const auto restored = all[0].id == kept.id ? all[1] : all[0];
    EXPECT_NE(restored.id, kept.id);
    WishList back = *storage->files().load(restored.id);
    EXPECT_EQ(back.title, "gardée");
    back.id = kept.id;
    EXPECT_EQ(back, kept);
    EXPECT_EQ(journal().last(), "sauvegarde restaurée : 1 liste(s)");
}

TEST_F(BackupRestore, ADeletedListComesBackWithItsPictures)
{
    storage->files().remove(kept.id);
    QFile::remove(images() + "/K1.png");
    write(images() + "/K2.png", png(4, 4, Qt::blue)); // already there: kept as is
    const auto k2 = read(images() + "/K2.png");

    // Either the day folder or its "listes" folder.
    for (const QString &from : {day(), day() + "/listes", day() + "/listes/"}) {
        SCOPED_TRACE(from.toStdString());
        storage->files().remove(kept.id);
        QFile::remove(images() + "/K1.png");
        EXPECT_EQ(storage->backups().restore(from), 1);
        storage->files().flush(); // the pictures are copied by the writer
        EXPECT_EQ(storage->files().load(kept.id), kept);
        EXPECT_EQ(read(images() + "/K1.png"), read(day() + "/Découpages/K1.png"));
        EXPECT_EQ(FileSystem::modificationTime(images() + "/K1.png"),
                  FileSystem::modificationTime(day() + "/Découpages/K1.png"));
        EXPECT_EQ(read(images() + "/K2.png"), k2);
    }
}

TEST_F(BackupRestore, OnlyReadableJsonListsAreRestored)
{
    const WishList loose = listWith("sans nom de liste", {gift("ABSENTE.png")});
    write(day() + "/listes/ma liste.json", ListCoding::encode(loose));
    write(day() + "/listes/" + text(QUuid::createUuid()) + ".json", "{ cassé");
    write(day() + "/listes/" + text(QUuid::createUuid()) + ".txt", ListCoding::encode(listWith("texte")));
    write(day() + "/listes/." + text(QUuid::createUuid()) + ".json", ListCoding::encode(listWith("cachée")));
    storage->files().remove(kept.id);
    EXPECT_EQ(storage->backups().restore(day()), 2);
    storage->files().flush();
    EXPECT_EQ(storage->files().load(loose.id), loose); // keeps the id inside when its name is not one
    EXPECT_TRUE(storage->files().load(kept.id));
    EXPECT_FALSE(FileSystem::exists(images() + "/ABSENTE.png"));
    EXPECT_EQ(storage->files().count(), 2);
}

TEST_F(BackupRestore, AFolderWithoutListsRestoresNothing)
{
    EXPECT_EQ(storage->backups().restore(root.path() + "/nulle-part"), 0);
    EXPECT_EQ(journal().last(), "sauvegarde restaurée : 0 liste(s)");
}

TEST_F(BackupRestore, RestoringWorksInScratchMode)
{
    auto scratch = make(true);
    scratch->files().remove(kept.id);
    EXPECT_EQ(scratch->backups().restore(day()), 1);
    EXPECT_TRUE(scratch->files().load(kept.id));
}

TEST_F(BackupRestore, UnsafePictureNamesNeverCopyOutsideThePicturesFolder)
{
    // Bait placed where each unsafe name would lead from the backup's "Découpages".
    const QString absoluteTarget = root.path() + "/cible/absolue.png";
    write(day() + "/evil.png", png());
    write(day() + "/Découpages/a/b.png", png());
    write(day() + "/Découpages/.cachee.png", png());
    write(day() + "/Découpages" + absoluteTarget, png());
    write(absoluteTarget + ".source", png());
    const WishList trap = listWith("piège", {gift("../evil.png"), gift(absoluteTarget), gift("a/b.png"),
                                             gift(".."), gift(".cachee.png"), gift("/etc/hostname")});
    write(day() + "/listes/" + text(trap.id) + ".json", ListCoding::encode(trap));

    const QStringList before = tree(root.path());
    EXPECT_EQ(storage->backups().restore(day()), 1);
    EXPECT_EQ(storage->files().load(trap.id), trap);
    storage->files().flush();
    QStringList added = tree(root.path());
    for (const QString &path : before)
        added.removeOne(path);
    EXPECT_EQ(added, QStringList{"local/listes/" + text(trap.id) + ".json"});
}

// A crafted backup whose folders are links: nothing is read through them, and the journal says why.
TEST_F(BackupRestore, LinkedFoldersOfABackupAreSkipped)
{
    const QString ssh = root.path() + "/home/.ssh";
    write(ssh + "/id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----");
    const WishList bait = listWith("appât", {gift("id_ed25519")});
    const QString crafted = root.path() + "/reçue/2024-11-30";
    write(crafted + "/listes/" + text(bait.id) + ".json", ListCoding::encode(bait));
    ASSERT_TRUE(QFile::link(ssh, crafted + "/Découpages"));

    EXPECT_EQ(storage->backups().restore(crafted), 1);
    storage->files().flush();
    EXPECT_EQ(storage->files().load(bait.id), bait);
    EXPECT_FALSE(FileSystem::exists(images() + "/id_ed25519"));
    EXPECT_EQ(journal().filter("image non copiée").size(), 1) << journal().join('\n').toStdString();
    EXPECT_TRUE(tree(local()).filter("id_ed25519").isEmpty());

    // Its lists folder, or the day folder itself, a link: nothing is restored.
    storage->files().remove(bait.id);
    const QString lists = root.path() + "/ailleurs/listes";
    const QString linkedLists = root.path() + "/reçue/2024-11-29";
    write(lists + '/' + text(bait.id) + ".json", ListCoding::encode(bait));
    QDir().mkpath(linkedLists);
    ASSERT_TRUE(QFile::link(lists, linkedLists + "/listes"));
    const QString linkedDay = root.path() + "/reçue/2024-11-28";
    ASSERT_TRUE(QFile::link(root.path() + "/ailleurs", linkedDay));
    for (const QString &from : {linkedLists, linkedLists + "/listes", linkedDay}) {
        SCOPED_TRACE(from.toStdString());
        EXPECT_EQ(storage->backups().restore(from), 0);
        EXPECT_FALSE(storage->files().exists(bait.id));
        EXPECT_TRUE(journal().last().startsWith("sauvegarde non restaurée : ")) << journal().last().toStdString();
    }
}
