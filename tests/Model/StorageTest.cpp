#include "StorageFixture.h"
#include "StorageProbe.h"

#include <QJsonDocument>
#include <cstdlib>

namespace {

using Storage_ = StorageFixture;

const QString someId = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

} // namespace

TEST_F(Storage_, CreationPreparesTheFoldersAndStartsEmpty)
{
    auto storage = make();
    EXPECT_EQ(storage->localFolder(), local());
    EXPECT_EQ(storage->folder(), local());
    EXPECT_FALSE(storage->isInICloud());
    EXPECT_FALSE(storage->isScratch());
    EXPECT_FALSE(StorageProbe::mirrorsLegacyFile(*storage));
    EXPECT_TRUE(QFileInfo(lists()).isDir());
    EXPECT_TRUE(QFileInfo(images()).isDir());
    EXPECT_EQ(storage->listCount(), 0);
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), 0);
    EXPECT_FALSE(storage->currentID());
    EXPECT_TRUE(make(true)->isScratch());
    EXPECT_TRUE(StorageProbe::mirrorsLegacyFile(*make(true)));
}

TEST_F(Storage_, CreationRecordsWhatIsAlreadyThere)
{
    const WishList a = listWith("a");
    writeList(a);
    setTime(lists() + '/' + text(a.id) + ".json", 1700000000, 123456789);
    write(images() + "/P.png", png());
    write(images() + "/.cache", "x");
    auto storage = make();
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), 1);
    const auto date = StorageProbe::knownDate(*storage, a.id);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->time_since_epoch().count(), 1700000000123456789LL);
}

TEST_F(Storage_, NamesInTheListsFolderAreClassified)
{
    const QUuid id = *ListCoding::parseUuid(someId);
    const QByteArray valid = ListCoding::encode(listWith("x"));
    struct Case {
        QString name;
        bool list;
        bool copy;
    };
    const std::vector<Case> cases = {
        {someId + ".json", true, false},
        {someId.toLower() + ".json", false, false}, // file names are case-sensitive here
        {"." + someId + ".json", false, false},
        {someId + ".JSON", false, false},
        {someId + " 2.json", false, true},
        {someId + "x.json", false, true},
        {someId + ".json.bak", false, false},
        {someId, false, false},
        {"notes.json", false, false},
        {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG.json", false, false}, // 36 characters, not a UUID
        {"0F1E2D3C4B5A69788796A5B4C3D2E1F0.json", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QDir(lists()).removeRecursively();
        write(lists() + '/' + c.name, valid);
        auto storage = make();
        const StorageProbe::Scan scan = StorageProbe::scanLists(*storage);
        EXPECT_EQ(scan.lists.count(id), c.list ? 1u : 0u);
        EXPECT_EQ(scan.lists.size(), c.list ? 1u : 0u);
        ASSERT_EQ(scan.copies.size(), c.copy ? 1u : 0u);
        if (c.copy) {
            EXPECT_EQ(scan.copies[0].first, id);
            EXPECT_EQ(scan.copies[0].second, lists() + '/' + c.name);
        }
        EXPECT_EQ(storage->listCount(), c.list ? 1 : 0);
        EXPECT_EQ(storage->summaries().size(), c.list ? 1u : 0u);
    }
}

TEST_F(Storage_, SavingTheSameListTwiceWritesOnce)
{
    auto storage = make();
    WishList list = listWith("Noël", {gift("A.png")});
    storage->save(list);
    storage->flush();
    const QString path = storage->listPath(list.id);
    EXPECT_EQ(path, lists() + '/' + text(list.id) + ".json");
    EXPECT_EQ(read(path), ListCoding::encode(list));
    setTime(path, 1000000000);
    storage->save(list);
    storage->flush();
    EXPECT_EQ(FileSystem::modificationTime(path)->time_since_epoch().count(), 1000000000000000000LL);

    list.title = "Noël 2";
    storage->save(list);
    storage->flush();
    EXPECT_EQ(read(path), ListCoding::encode(list));
    EXPECT_EQ(StorageProbe::knownDate(*storage, list.id), FileSystem::modificationTime(path));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(Storage_, ALoadedListSavedUnchangedIsNotRewritten)
{
    const WishList list = listWith("liste", {gift("A.png")});
    writeList(list);
    const QString path = lists() + '/' + text(list.id) + ".json";
    setTime(path, 1000000000, 5);
    auto storage = make();
    const auto loaded = storage->load(list.id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, list);
    EXPECT_EQ(StorageProbe::knownDate(*storage, list.id)->time_since_epoch().count(), 1000000000000000005LL);
    storage->save(*loaded);
    storage->flush();
    EXPECT_EQ(FileSystem::modificationTime(path)->time_since_epoch().count(), 1000000000000000005LL);
}

TEST_F(Storage_, TheFileNameWinsOverTheIdInside)
{
    WishList inside = listWith("autre");
    const QUuid named = QUuid::createUuid();
    write(lists() + '/' + text(named) + ".json", ListCoding::encode(inside));
    auto storage = make();
    const auto loaded = storage->load(named);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->id, named);
    EXPECT_EQ(loaded->title, "autre");
    const auto all = storage->summaries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, named);
}

TEST_F(Storage_, AnUndecodableListIsCopiedAsideAndLeftInPlace)
{
    const QUuid id = QUuid::createUuid();
    const QString path = lists() + '/' + text(id) + ".json";
    write(path, "[1, 2");
    auto storage = make();
    clock->set(QDateTime::fromSecsSinceEpoch(1733000000, Qt::UTC));
    EXPECT_FALSE(storage->load(id));
    storage->flush(); // set aside by the writer
    const QString copy = local() + "/liste-illisible-1733000000.json";
    EXPECT_EQ(read(copy), "[1, 2");
    EXPECT_EQ(read(path), "[1, 2");
    EXPECT_TRUE(storage->exists(id));
    EXPECT_EQ(storage->listCount(), 1);
    EXPECT_TRUE(storage->summaries().empty());
    EXPECT_EQ(StorageProbe::knownDate(*storage, id), StorageProbe::scanLists(*storage).lists.at(id)); // as scanned at creation

    // Another damaged file loaded in the same second is kept beside the first copy; a later one makes another.
    write(path, "pas du JSON");
    EXPECT_FALSE(storage->load(id));
    storage->flush();
    EXPECT_EQ(read(copy), "[1, 2");
    EXPECT_EQ(read(local() + "/liste-illisible-1733000000-2.json"), "pas du JSON");
    clock->advance(1);
    write(path, "toujours pas du JSON");
    EXPECT_FALSE(storage->load(id));
    storage->flush();
    EXPECT_TRUE(isFile(local() + "/liste-illisible-1733000001.json"));
}

TEST_F(Storage_, MissingListsLoadAsNone)
{
    auto storage = make();
    EXPECT_FALSE(storage->load(QUuid::createUuid()));
    EXPECT_FALSE(storage->exists(QUuid::createUuid()));
    EXPECT_TRUE(tree(local()).filter("illisible").isEmpty());
}

TEST_F(Storage_, SummariesAreNewestFirstWithTheirPreview)
{
    auto storage = make();
    struct Case {
        std::vector<WishItem> items;
        std::optional<QString> preview;
    };
    const std::vector<Case> cases = {
        {{gift("A", {100, 300}), gift("B", {50, 300})}, "B"},
        {{gift("A", {100, 300}), gift("B", {50, 310})}, "A"},
        {{gift("A", {100, 300}), gift("B", {100, 300})}, "A"},
        {{gift("A", {10, 400}), gift("B", {90, 20}), gift("C", {80, 20})}, "C"},
        {{}, std::nullopt},
    };
    std::vector<WishList> written;
    qint64 seconds = 1700000000;
    for (const Case &c : cases) {
        WishList list = listWith("liste " + QString::number(written.size()), c.items);
        list.paper = PaperStyle::kraft;
        storage->save(list);
        storage->flush();
        setTime(storage->listPath(list.id), seconds--);
        written.push_back(list);
    }
    const auto all = storage->summaries();
    ASSERT_EQ(all.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].id, written[i].id);
        EXPECT_EQ(all[i].title, written[i].title);
        EXPECT_EQ(all[i].giftCount, int(cases[i].items.size()));
        EXPECT_EQ(all[i].previewImage, cases[i].preview);
        EXPECT_EQ(all[i].paper, PaperStyle::kraft);
        EXPECT_EQ(all[i].modified.time_since_epoch().count(), (1700000000LL - qint64(i)) * 1000000000LL);
    }
}

TEST_F(Storage_, SummariesWithEqualDatesKeepTheListingOrder)
{
    auto storage = make();
    std::vector<QUuid> ids;
    for (int i = 0; i < 5; ++i) {
        const WishList list = listWith(QString::number(i));
        storage->save(list);
        storage->flush();
        setTime(storage->listPath(list.id), 1700000000, 42);
        ids.push_back(list.id);
    }
    std::sort(ids.begin(), ids.end(), [](const QUuid &a, const QUuid &b) { return text(a) < text(b); });
    std::vector<QUuid> got;
    for (const auto &summary : storage->summaries())
        got.push_back(summary.id);
    EXPECT_EQ(got, ids);
}

TEST_F(Storage_, TheOpenListRecordIsOneCompactLine)
{
    auto storage = make();
    const QUuid id = *ListCoding::parseUuid(someId);
    storage->setCurrentID(id);
    storage->flush();
    EXPECT_EQ(read(local() + "/etat.json"), "{\"listeOuverte\":\"" + someId.toUtf8() + "\"}");
    EXPECT_EQ(storage->currentID(), id);
    storage->setCurrentID(std::nullopt);
    storage->flush();
    EXPECT_EQ(read(local() + "/etat.json"), "{\"listeOuverte\":\"\"}");
    EXPECT_FALSE(storage->currentID());
}

TEST_F(Storage_, TheOpenListRecordIsReadStrictly)
{
    auto storage = make();
    const QUuid id = *ListCoding::parseUuid(someId);
    const std::vector<std::pair<QByteArray, std::optional<QUuid>>> cases = {
        {"{\"listeOuverte\":\"" + someId.toUtf8() + "\"}", id},
        {"{ \"listeOuverte\" : \"" + someId.toLower().toUtf8() + "\", \"autre\" : \"x\" }", id},
        {"{\"listeOuverte\":12}", std::nullopt},
        {"{\"listeOuverte\":\"" + someId.toUtf8() + "\",\"n\":1}", std::nullopt},
        {"{\"liste\":\"" + someId.toUtf8() + "\"}", std::nullopt},
        {"{\"listeOuverte\":\"\"}", std::nullopt},
        {"{\"listeOuverte\":\"pas-un-uuid\"}", std::nullopt},
        {"[\"" + someId.toUtf8() + "\"]", std::nullopt},
        {"{\"listeOuverte\":", std::nullopt},
    };
    for (const auto &[bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toStdString());
        write(local() + "/etat.json", bytes);
        EXPECT_EQ(storage->currentID(), expected);
    }
    QFile::remove(local() + "/etat.json");
    EXPECT_FALSE(storage->currentID());
}

TEST_F(Storage_, DeletingTheOpenListClearsTheRecord)
{
    auto storage = make();
    const WishList open = listWith("ouverte"), other = listWith("autre");
    storage->save(open);
    storage->flush();
    storage->save(other);
    storage->flush();
    storage->setCurrentID(open.id);
    storage->flush();
    const QString record = local() + "/etat.json";
    setTime(record, 1000000000);

    storage->remove(other.id);
    storage->flush();
    EXPECT_FALSE(storage->exists(other.id));
    EXPECT_FALSE(StorageProbe::knownDate(*storage, other.id));
    EXPECT_EQ(FileSystem::modificationTime(record)->time_since_epoch().count(), 1000000000000000000LL);
    EXPECT_EQ(storage->currentID(), open.id);

    storage->remove(open.id);
    storage->flush();
    EXPECT_EQ(read(record), "{\"listeOuverte\":\"\"}");
    EXPECT_EQ(storage->listCount(), 0);
    storage->remove(open.id); // no such file: nothing happens
    storage->flush();

    // Forgotten bytes: saving the same list again writes it.
    storage->save(other);
    storage->flush();
    EXPECT_TRUE(storage->exists(other.id));
}

TEST_F(Storage_, LoadCurrentPrefersTheRecordThenTheNewestThenANewList)
{
    auto storage = make();
    // Empty record, no lists: a new list, saved and recorded.
    write(local() + "/etat.json", "{\"listeOuverte\":\"\"}");
    const WishList fresh = storage->loadCurrent();
    EXPECT_EQ(storage->currentID(), fresh.id);
    EXPECT_TRUE(storage->exists(fresh.id));
    EXPECT_EQ(storage->load(fresh.id), fresh);

    // The recorded list, without rewriting the record.
    const WishList older = listWith("ancienne");
    storage->save(older);
    storage->flush();
    setTime(storage->listPath(older.id), 1000000000);
    setTime(storage->listPath(fresh.id), 1100000000);
    storage->setCurrentID(older.id);
    storage->flush();
    setTime(local() + "/etat.json", 1200000000);
    EXPECT_EQ(storage->loadCurrent(), older);
    EXPECT_EQ(FileSystem::modificationTime(local() + "/etat.json")->time_since_epoch().count(),
              1200000000000000000LL);

    // A recorded list that cannot be loaded: the newest one, now recorded.
    write(storage->listPath(older.id), "{");
    EXPECT_EQ(storage->loadCurrent().id, fresh.id);
    EXPECT_EQ(storage->currentID(), fresh.id);
    EXPECT_EQ(storage->listCount(), 2);
}

TEST_F(Storage_, ScratchModeMirrorsTheOpenList)
{
    auto storage = make(true);
    const WishList open = listWith("ouverte"), other = listWith("autre");
    const QString mirror = local() + "/liste.json";
    storage->setCurrentID(open.id);
    storage->flush();

    storage->save(other);
    storage->flush();
    EXPECT_FALSE(FileSystem::exists(mirror));

    storage->save(open);
    storage->flush();
    EXPECT_EQ(read(mirror), ListCoding::encode(open));
    QFile::remove(mirror);
    storage->save(open); // its own file unchanged, the mirror written all the same
    storage->flush();
    EXPECT_EQ(read(mirror), ListCoding::encode(open));

    // Outside scratch mode there is no mirror.
    QFile::remove(mirror);
    auto normal = make();
    normal->setCurrentID(other.id);
    normal->flush();
    normal->save(listWith("encore"));
    normal->flush();
    WishList changed = other;
    changed.title = "changée";
    normal->save(changed);
    normal->flush();
    EXPECT_FALSE(FileSystem::exists(mirror));
}

TEST_F(Storage_, TheLegacyListIsMigratedOnce)
{
    WishList legacy = listWith("ma liste", {gift("A.png")});
    write(local() + "/liste.json", ListCoding::encode(legacy));
    auto storage = make();
    EXPECT_EQ(storage->load(legacy.id), legacy);
    EXPECT_EQ(storage->currentID(), legacy.id);
    EXPECT_FALSE(FileSystem::exists(local() + "/liste.json"));
    EXPECT_EQ(read(local() + "/liste-avant-mes-listes.json"), ListCoding::encode(legacy));

    // Lists exist: a new legacy file is left alone.
    write(local() + "/liste.json", ListCoding::encode(listWith("autre")));
    auto again = make();
    EXPECT_EQ(again->listCount(), 1);
    EXPECT_TRUE(FileSystem::exists(local() + "/liste.json"));
}

TEST_F(Storage_, AnUndecodableLegacyListStays)
{
    write(local() + "/liste.json", "[]");
    auto storage = make();
    EXPECT_EQ(storage->listCount(), 0);
    EXPECT_EQ(read(local() + "/liste.json"), "[]");
    EXPECT_FALSE(storage->currentID());
}

TEST_F(Storage_, AFailedRenameOfTheLegacyListKeepsIt)
{
    const WishList legacy = listWith("ma liste");
    write(local() + "/liste.json", ListCoding::encode(legacy));
    write(local() + "/liste-avant-mes-listes.json", "déjà là");
    auto storage = make();
    EXPECT_EQ(storage->listCount(), 1);
    EXPECT_EQ(read(local() + "/liste-avant-mes-listes.json"), "déjà là");
    EXPECT_TRUE(FileSystem::exists(local() + "/liste.json"));
}

TEST_F(Storage_, AFailedWriteIsJournaledAndRetried)
{
    auto storage = make();
    const WishList list = listWith("liste");
    QDir(lists()).removeRecursively();
    write(lists(), "un fichier à la place du dossier");
    storage->save(list);
    storage->flush();
    ASSERT_EQ(journal().size(), 1);
    EXPECT_TRUE(journal()[0].startsWith("enregistrement impossible : ")) << journal()[0].toStdString();
    EXPECT_FALSE(StorageProbe::knownDate(*storage, list.id));

    QFile::remove(lists());
    QDir().mkpath(lists());
    storage->save(list);
    storage->flush();
    EXPECT_EQ(read(storage->listPath(list.id)), ListCoding::encode(list));
    EXPECT_EQ(journal().size(), 1);
}

TEST_F(Storage_, AListThatCannotBeEncodedIsJournaledAndNotWritten)
{
    auto storage = make();
    WishList list = listWith("liste", {gift("A.png")});
    list.items[0].addedAt = QDateTime();
    storage->save(list);
    storage->flush();
    EXPECT_FALSE(storage->exists(list.id));
    ASSERT_EQ(journal().size(), 1);
    EXPECT_TRUE(journal()[0].startsWith("enregistrement impossible : "));
}

TEST_F(Storage_, AListFileThatIsALinkIsReplacedNeverWrittenThrough)
{
    const QString outside = root.path() + "/bashrc";
    write(outside, "export PATH=/usr/bin\n");
    const WishList list = listWith("liste");
    auto storage = make();
    const QString path = storage->listPath(list.id);
    ASSERT_TRUE(QFile::link(outside, path));

    EXPECT_FALSE(storage->load(list.id)); // only regular files are read
    EXPECT_TRUE(tree(local()).filter("illisible").isEmpty());
    EXPECT_TRUE(storage->summaries().empty());

    storage->save(list);
    storage->flush();
    EXPECT_EQ(read(outside), "export PATH=/usr/bin\n");
    EXPECT_TRUE(isFile(path));
    EXPECT_EQ(read(path), ListCoding::encode(list));
}

TEST_F(Storage_, TheOpenListRecordReplacesALink)
{
    const QString outside = root.path() + "/ailleurs.txt";
    write(outside, "garder");
    auto storage = make();
    ASSERT_TRUE(QFile::link(outside, local() + "/etat.json"));
    EXPECT_FALSE(storage->currentID());
    storage->setCurrentID(QUuid::createUuid());
    storage->flush();
    EXPECT_EQ(read(outside), "garder");
    EXPECT_TRUE(isFile(local() + "/etat.json"));
}

TEST_F(Storage_, ModificationDatesHaveNanosecondsAndADistantPast)
{
    const QString path = root.path() + "/f";
    write(path, "x");
    setTime(path, 1700000000, 999999999);
    EXPECT_EQ(StorageProbe::modificationDate(path).time_since_epoch().count(), 1700000000999999999LL);
    EXPECT_EQ(StorageProbe::modificationDate(root.path() + "/absent"), FileSystem::distantPast);
    EXPECT_LT(FileSystem::distantPast, FileSystem::FileTime{});
}
