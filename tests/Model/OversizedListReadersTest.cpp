// Every reader of list files takes a list holding more than a sheet can show as a damaged one: the
// library, loading, conflict copies, backups and the legacy list.
#include "StorageFixture.h"
#include "Model/ListShelves.h"

namespace {

class OversizedReaders : public StorageFixture {
protected:
    // A list of one gift more than a list may hold, on the picture given.
    static WishList oversized(const QString &title, const QString &picture)
    {
        WishList list = listWith(title);
        for (std::size_t i = 0; i <= ListCoding::Limits::gifts; ++i) {
            list.items.push_back(gift(picture));
            list.items.back().id = QUuid::createUuid();
        }
        return list;
    }
};

} // namespace

TEST_F(OversizedReaders, TheLibraryLoadingCopiesAndBackupsTakeItAsDamaged)
{
    const WishList kept = listWith("gardée", {gift("A.png")});
    writeList(kept);
    const WishList big = oversized("trop grande", "B.png");
    const QString bigPath = lists() + '/' + text(big.id) + ".json";
    const QByteArray bigBytes = ListCoding::encode(big);
    write(bigPath, bigBytes);
    WishList bigCopy = oversized("copie trop grande", "C.png");
    const QString copyPath = lists() + '/' + text(kept.id) + " 2.json";
    write(copyPath, ListCoding::encode(bigCopy));
    for (const char *picture : {"A.png", "B.png", "C.png"})
        write(images() + '/' + picture, png());
    auto storage = make();

    // "Mes listes" leaves it out; loading it gives none and copies it aside; the file stays.
    const std::vector<ListShelves::Summary> summaries = ListShelves::summaries(storage->files());
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].id, kept.id);
    clock->set(QDateTime::fromSecsSinceEpoch(1733000000, Qt::UTC));
    EXPECT_FALSE(storage->files().load(big.id));
    storage->files().flush(); // set aside by the writer
    EXPECT_TRUE(read(local() + "/liste-illisible-1733000000.json") == bigBytes);
    EXPECT_TRUE(read(bigPath) == bigBytes);

    // A conflict copy over the limits is not merged in: it is set aside for the person to take back, and
    // goes from the lists folder.
    EXPECT_EQ(storage->changes().changesSinceLastLook().setAside.size(), 1u);
    storage->files().flush();
    EXPECT_EQ(storage->files().load(kept.id), kept);
    EXPECT_FALSE(isFile(copyPath));
    EXPECT_EQ(ListShelves::keptAside(storage->kept()).size(), 2u);

    // A backup keeps the file as it is, without the pictures only it uses.
    storage->backups().backUpIfNeeded();
    const QString today = backups() + "/" + Backups::dayName(clock->now());
    EXPECT_TRUE(read(today + "/listes/" + text(big.id) + ".json") == bigBytes);
    EXPECT_EQ(tree(today + "/Découpages"), QStringList{"A.png"});
}

TEST_F(OversizedReaders, AnOversizedLegacyListIsNotMigrated)
{
    const QByteArray bytes = ListCoding::encode(oversized("ancienne", "A.png"));
    write(local() + "/liste.json", bytes);
    auto storage = make();
    EXPECT_EQ(storage->files().count(), 0);
    EXPECT_TRUE(read(local() + "/liste.json") == bytes);
    EXPECT_FALSE(storage->record().current());
}
