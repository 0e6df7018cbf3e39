// Damaged list files set aside: they leave the lists once their copy is safe, and their copies do not
// pile up.
#include "StoreTroubleFixture.h"
#include "Model/ListShelves.h"

#include <QDir>
#include <future>

namespace {

class StoreSetAside : public StoreTrouble {
protected:
    QStringList copiesIn(const QString &folder) const
    {
        return QDir(folder).entryList({"liste-illisible-*.json"}, QDir::Files);
    }
};

} // namespace

// The writer sets a damaged list aside after the launch has read it; a version arriving meanwhile (a
// sync finishing its transfer) is not the file copied, and stays where it is.
TEST_F(StoreSetAside, AFileChangedSinceItWasReadStaysInTheLists)
{
    freshFolder();
    const WishList other = sampleList();
    storage->files().save(other);
    const QUuid lost = QUuid::createUuid();
    storage->files().flush();
    put(listFile(lost), "{ pas fini");
    storage->record().set(lost);

    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    bool holding = false;
    makeStore(true, false);
    QObject::connect(store.get(), &ListStore::listChanged, [&] {
        if (holding || store->list().id != other.id)
            return;
        holding = true; // the sheet shows: the writer waits before it sets the damaged file aside
        writer.post([held] { held.wait(); });
    });
    keeper->launch();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return holding; }));
    const QByteArray arrived = ListCoding::encode(withGifts(1));
    put(listFile(lost), arrived);
    hold.set_value();
    settle();

    EXPECT_EQ(copiesIn(local()).size(), 1);
    EXPECT_TRUE(get(listFile(lost)) == arrived);
}

// A damaged version set aside in the synced folder by the other machine, and in this one's own folder
// under another name: "Mes listes" offers it once, and taking it back takes both copies away. Until the
// mend it was offered twice, and the other copy stayed.
TEST_F(StoreSetAside, TheSameBytesInBothFoldersAreOneCopy)
{
    const QString cloudRoot = folder.filePath(QStringLiteral("nuage"));
    QDir().mkpath(cloudRoot);
    const WishList list = startOnSample(cloudRoot);
    WishList big = withGifts(ListCoding::Limits::gifts + 1);
    big.title = QStringLiteral("La grande");
    const QByteArray bytes = ListCoding::encode(big);
    put(storage->folders().working() + "/liste-illisible-1700000000.json", bytes); // the other machine's
    put(local() + "/liste-illisible-1700000100.json", bytes);
    put(local() + "/liste-illisible-1700000200.json", "{ autre chose");

    const std::vector<ListShelves::Kept> kept = ListShelves::keptAside(storage->kept());
    std::vector<ListShelves::Kept> readable;
    std::copy_if(kept.begin(), kept.end(), std::back_inserter(readable),
                 [](const ListShelves::Kept &k) { return k.summary.title == QStringLiteral("La grande"); });
    ASSERT_EQ(readable.size(), 1u);
    keeper->takeBack(readable[0].file);
    settle();
    EXPECT_TRUE(copiesIn(storage->folders().working()).isEmpty());
    EXPECT_EQ(copiesIn(local()), QStringList{"liste-illisible-1700000200.json"}) << "another copy stays";
    EXPECT_EQ(store->list().id, big.id);
    EXPECT_NE(store->list().id, list.id);
}
