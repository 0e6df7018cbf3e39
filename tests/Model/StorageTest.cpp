/*
 * Checks how a storage keeps list files, the open-list record and the older single-file list,
 * using real files in a temporary folder. Saves go through a writer thread, so a test flushes it
 * before it looks at the disk. Files put in place before make() are what creation finds; those
 * changed later play the part of another program. Many tests give a file an old date and read it
 * again afterwards: a date that has not moved proves that the file was not rewritten.
 */
#include "StorageFixture.h"
#include "ListStoreFixture.h"
#include "Model/ListShelves.h"
#include "StorageProbe.h"

#include <QJsonDocument>
#include <cstdlib>

namespace {

using Storage_ = StorageFixture;

// Holds letters as well as digits, so changing its case gives a different file name but the same
// id.
const QString someId = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

} // namespace

TEST_F(Storage_, CreationPreparesTheFoldersAndStartsEmpty)
{
    // Only the temporary root exists at this point; the folders checked below are made by the
    // storage.
    auto storage = make();
    EXPECT_EQ(storage->folders().local(), local());
    EXPECT_EQ(storage->folders().working(), local());
    EXPECT_FALSE(storage->folders().isInCloud());
    EXPECT_FALSE(storage->isScratch());
    EXPECT_FALSE(StorageProbe::mirrorsLegacyFile(*storage));
    EXPECT_TRUE(QFileInfo(lists()).isDir());
    EXPECT_TRUE(QFileInfo(images()).isDir());
    EXPECT_EQ(storage->files().count(), 0);
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), 0);
    EXPECT_FALSE(storage->record().current());
    EXPECT_TRUE(make(true)->isScratch());
    EXPECT_TRUE(StorageProbe::mirrorsLegacyFile(*make(true)));
}

TEST_F(Storage_, CreationRecordsWhatIsAlreadyThere)
{
    const WishList a = listWith("a");
    writeList(a);
    // The date is set before creation, which must record it to the nanosecond: 1700000000 s and
    // 123456789 ns give 1700000000123456789.
    setTime(lists() + '/' + text(a.id) + ".json", 1700000000, 123456789);
    write(images() + "/P.png", png());
    // A hidden file among the pictures does not count, so the total stays at 1.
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
    // A list is named by the upper-case id followed by ".json" and nothing else. With further
    // characters between the id and ".json" the file is a conflict copy of that id. Other names
    // are neither.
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
        // Emptied for each case so that the new storage finds a single file. Its content is a
        // valid list each time, which leaves the name alone to decide.
        QDir(lists()).removeRecursively();
        write(lists() + '/' + c.name, valid);
        auto storage = make();
        const StorageProbe::Scan scan = StorageProbe::scanLists(*storage);
        EXPECT_EQ(scan.lists.count(id), c.list ? 1u : 0u);
        EXPECT_EQ(scan.lists.size(), c.list ? 1u : 0u);
        // An assertion that stops the test, because copies[0] is read next.
        ASSERT_EQ(scan.copies.size(), c.copy ? 1u : 0u);
        if (c.copy) {
            EXPECT_EQ(scan.copies[0].first, id);
            EXPECT_EQ(scan.copies[0].second, lists() + '/' + c.name);
        }
        // Conflict copies stay out of the count and the summaries: "… 2.json" gives 0 in both.
        EXPECT_EQ(storage->files().count(), c.list ? 1 : 0);
        EXPECT_EQ(ListShelves::summaries(storage->files()).size(), c.list ? 1u : 0u);
    }
}

TEST_F(Storage_, SavingTheSameListTwiceWritesOnce)
{
    auto storage = make();
    WishList list = listWith("Noël", {gift("A.png")});
    storage->files().save(list);
    storage->files().flush();
    const QString path = storage->folders().listPath(list.id);
    EXPECT_EQ(path, lists() + '/' + text(list.id) + ".json");
    EXPECT_EQ(read(path), ListCoding::encode(list));
    // A second write would replace this old date with the present one. The save is skipped
    // although the date changed behind the storage's back, so the date is not what tells it that
    // the list is unchanged.
    setTime(path, 1000000000);
    storage->files().save(list);
    storage->files().flush();
    EXPECT_EQ(FileSystem::modificationTime(path)->time_since_epoch().count(), 1000000000000000000LL);

    list.title = "Noël 2";
    storage->files().save(list);
    storage->files().flush();
    EXPECT_EQ(read(path), ListCoding::encode(list));
    // After its own write the storage must know the file's new date, not the one it had before.
    EXPECT_EQ(StorageProbe::knownDate(*storage, list.id), FileSystem::modificationTime(path));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(Storage_, ALoadedListSavedUnchangedIsNotRewritten)
{
    const WishList list = listWith("liste", {gift("A.png")});
    writeList(list);
    const QString path = lists() + '/' + text(list.id) + ".json";
    // The 5 ns would be lost by a rewrite, and also by a date kept only to the second or the
    // microsecond.
    setTime(path, 1000000000, 5);
    auto storage = make();
    const auto loaded = storage->files().load(list.id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, list);
    EXPECT_EQ(StorageProbe::knownDate(*storage, list.id)->time_since_epoch().count(), 1000000000000000005LL);
    // This storage has never written the list: loading it must be enough to know that the file
    // already holds the same content.
    storage->files().save(*loaded);
    storage->files().flush();
    EXPECT_EQ(FileSystem::modificationTime(path)->time_since_epoch().count(), 1000000000000000005LL);
}

TEST_F(Storage_, TheFileNameWinsOverTheIdInside)
{
    WishList inside = listWith("autre");
    const QUuid named = QUuid::createUuid();
    // The file carries one id in its name and another in its content. Loading and summaries must
    // both answer with the name's id, or a later save would go to a different file.
    write(lists() + '/' + text(named) + ".json", ListCoding::encode(inside));
    auto storage = make();
    const auto loaded = storage->files().load(named);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->id, named);
    EXPECT_EQ(loaded->title, "autre");
    const auto all = ListShelves::summaries(storage->files());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, named);
}

TEST_F(Storage_, AnUndecodableListIsCopiedAsideAndLeftInPlace)
{
    const QUuid id = QUuid::createUuid();
    const QString path = lists() + '/' + text(id) + ".json";
    write(path, "[1, 2");
    auto storage = make();
    // The copy is named after the clock's seconds, so a fixed time makes its name predictable.
    clock->set(QDateTime::fromSecsSinceEpoch(1733000000, Qt::UTC));
    EXPECT_FALSE(storage->files().load(id));
    storage->files().flush(); // set aside by the writer
    const QString copy = local() + "/liste-illisible-1733000000.json";
    EXPECT_EQ(read(copy), "[1, 2");
    EXPECT_EQ(read(path), "[1, 2");
    // The damaged file still exists and counts as a list, but it has no summary because nothing
    // can be decoded from it.
    EXPECT_TRUE(storage->files().exists(id));
    EXPECT_EQ(storage->files().count(), 1);
    EXPECT_TRUE(ListShelves::summaries(storage->files()).empty());
    EXPECT_EQ(StorageProbe::knownDate(*storage, id), StorageProbe::scanLists(*storage).lists.at(id)); // as scanned at creation

    // Another damaged file loaded in the same second is kept beside the first copy; a later one makes another.
    write(path, "pas du JSON");
    // The clock has not moved, so the name for this second is taken: the new copy gets "-2" and
    // the first keeps its bytes.
    EXPECT_FALSE(storage->files().load(id));
    storage->files().flush();
    EXPECT_EQ(read(copy), "[1, 2");
    EXPECT_EQ(read(local() + "/liste-illisible-1733000000-2.json"), "pas du JSON");
    // One second later the plain name is free again, now ending in 1733000001, and no number is
    // added.
    clock->advance(1);
    write(path, "toujours pas du JSON");
    EXPECT_FALSE(storage->files().load(id));
    storage->files().flush();
    EXPECT_TRUE(isFile(local() + "/liste-illisible-1733000001.json"));
}

TEST_F(Storage_, MissingListsLoadAsNone)
{
    auto storage = make();
    EXPECT_FALSE(storage->files().load(QUuid::createUuid()));
    EXPECT_FALSE(storage->files().exists(QUuid::createUuid()));
    // A missing file is not a damaged one: nothing is set aside for it.
    EXPECT_TRUE(tree(local()).filter("illisible").isEmpty());
}

TEST_F(Storage_, SummariesAreNewestFirstWithTheirPreview)
{
    auto storage = make();
    struct Case {
        std::vector<WishItem> items;
        std::optional<QString> preview;
    };
    // The preview is the picture placed highest, then the one furthest left, then the first in the
    // list. In the fourth case B and C share y = 20 above A at 400, and C wins with x = 80 against
    // 90. An empty list has no preview.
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
        storage->files().save(list);
        storage->files().flush();
        // Each list is dated one second before the previous one, so the order of writing is
        // already newest first and all[i] can be compared with written[i]. The real write times
        // would give the opposite order.
        setTime(storage->folders().listPath(list.id), seconds--);
        written.push_back(list);
    }
    const auto all = ListShelves::summaries(storage->files());
    ASSERT_EQ(all.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].id, written[i].id);
        EXPECT_EQ(all[i].title, written[i].title);
        EXPECT_EQ(all[i].giftCount, int(cases[i].items.size()));
        EXPECT_EQ(all[i].previewImage, cases[i].preview);
        EXPECT_EQ(all[i].paper, PaperStyle::kraft);
        // The date comes from the file as it is now, not from the save: the third list (i = 2)
        // must show 1699999998 s.
        EXPECT_EQ(all[i].modified.time_since_epoch().count(), (1700000000LL - qint64(i)) * 1000000000LL);
    }
}

TEST_F(Storage_, SummariesWithEqualDatesKeepTheListingOrder)
{
    auto storage = make();
    std::vector<QUuid> ids;
    for (int i = 0; i < 5; ++i) {
        const WishList list = listWith(QString::number(i));
        storage->files().save(list);
        storage->files().flush();
        // Equal down to the nanosecond, so the date cannot settle the order of any two lists.
        setTime(storage->folders().listPath(list.id), 1700000000, 42);
        ids.push_back(list.id);
    }
    // Listing order is the order of the file names, and those are the ids as text. The ids are
    // random, so the order of saving would rarely pass for it.
    std::sort(ids.begin(), ids.end(), [](const QUuid &a, const QUuid &b) { return text(a) < text(b); });
    std::vector<QUuid> got;
    for (const auto &summary : ListShelves::summaries(storage->files()))
        got.push_back(summary.id);
    EXPECT_EQ(got, ids);
}

TEST_F(Storage_, TheOpenListRecordIsOneCompactLine)
{
    auto storage = make();
    const QUuid id = *ListCoding::parseUuid(someId);
    storage->record().set(id);
    storage->files().flush();
    // Compared byte for byte: a space or a final line break would fail.
    EXPECT_EQ(read(local() + "/etat.json"), "{\"listeOuverte\":\"" + someId.toUtf8() + "\"}");
    EXPECT_EQ(storage->record().current(), id);
    // Clearing the record keeps the file and writes an empty id, which reads back as no open list.
    storage->record().set(std::nullopt);
    storage->files().flush();
    EXPECT_EQ(read(local() + "/etat.json"), "{\"listeOuverte\":\"\"}");
    EXPECT_FALSE(storage->record().current());
}

TEST_F(Storage_, TheOpenListRecordIsReadStrictly)
{
    auto storage = make();
    const QUuid id = *ListCoding::parseUuid(someId);
    // The record must be an object whose values are all strings. Spaces, a lower-case id and an
    // extra string are accepted, but an extra number spoils the whole record even when the id
    // beside it is good.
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
        // Written without the storage's knowledge: current() must go back to the file each time,
        // not answer from memory.
        write(local() + "/etat.json", bytes);
        EXPECT_EQ(storage->record().current(), expected);
    }
    QFile::remove(local() + "/etat.json");
    EXPECT_FALSE(storage->record().current());
}

TEST_F(Storage_, DeletingTheOpenListClearsTheRecord)
{
    auto storage = make();
    const WishList open = listWith("ouverte"), other = listWith("autre");
    storage->files().save(open);
    storage->files().flush();
    storage->files().save(other);
    storage->files().flush();
    storage->record().set(open.id);
    storage->files().flush();
    const QString record = local() + "/etat.json";
    // An old date on the record shows whether deleting the other list touches it.
    setTime(record, 1000000000);
    ImageCache images{{.imagesFolder = [&] { return storage->folders().images(); }, .read = PictureReading::atOnce()}};
    OpenSheet sheet(*storage, images, std::make_shared<ManualScheduler>());
    // The sheet opens with the recorded list; the two deletions below depend on knowing which list
    // is open.
    ASSERT_EQ(sheet.store->list(), open);

    sheet.keeper->deleteList(other.id);
    storage->files().flush();
    EXPECT_FALSE(storage->files().exists(other.id));
    EXPECT_FALSE(StorageProbe::knownDate(*storage, other.id));
    EXPECT_EQ(FileSystem::modificationTime(record)->time_since_epoch().count(), 1000000000000000000LL);
    EXPECT_EQ(storage->record().current(), open.id);

    sheet.keeper->deleteList(open.id);
    storage->files().flush();
    // Only the deleted id is ruled out: the record may be empty or name another list.
    EXPECT_NE(storage->record().current(), open.id);
    EXPECT_EQ(storage->files().count(), 0);
    storage->files().remove(open.id); // no such file: nothing happens
    storage->files().flush();

    // Forgotten bytes: saving the same list again writes it.
    storage->files().save(other);
    storage->files().flush();
    EXPECT_TRUE(storage->files().exists(other.id));
}

TEST_F(Storage_, LoadCurrentPrefersTheRecordThenTheNewestThenANewList)
{
    auto storage = make();
    // Empty record, no lists: a new list, saved and recorded.
    write(local() + "/etat.json", "{\"listeOuverte\":\"\"}");
    // With nothing to open, the launch makes a list, and it must be on disk as well as in the
    // record, or the next launch could not find it.
    const WishList fresh = openedAtLaunch(*storage);
    EXPECT_EQ(storage->record().current(), fresh.id);
    EXPECT_TRUE(storage->files().exists(fresh.id));
    EXPECT_EQ(storage->files().load(fresh.id), fresh);

    // The recorded list, without rewriting the record.
    const WishList older = listWith("ancienne");
    storage->files().save(older);
    storage->files().flush();
    // The recorded list is made the older of the two, so opening it proves that the record comes
    // before the dates.
    setTime(storage->folders().listPath(older.id), 1000000000);
    setTime(storage->folders().listPath(fresh.id), 1100000000);
    storage->record().set(older.id);
    storage->files().flush();
    setTime(local() + "/etat.json", 1200000000);
    EXPECT_EQ(openedAtLaunch(*storage), older);
    EXPECT_EQ(FileSystem::modificationTime(local() + "/etat.json")->time_since_epoch().count(),
              1200000000000000000LL);

    // A recorded list that cannot be loaded: the newest one, now recorded.
    write(storage->folders().listPath(older.id), "{");
    EXPECT_EQ(openedAtLaunch(*storage).id, fresh.id);
    EXPECT_EQ(storage->record().current(), fresh.id);
    // Both files remain: the damaged list is not deleted, and no new list is made while a readable
    // one exists.
    EXPECT_EQ(storage->files().count(), 2);
}

TEST_F(Storage_, ScratchModeMirrorsTheOpenList)
{
    for (const bool scratch : {true, false}) {
        SCOPED_TRACE(scratch ? "scratch mode" : "outside scratch mode: no mirror");
        // The second round must not find the first round's lists, record or mirror.
        QDir(local()).removeRecursively();
        auto storage = make(scratch);
        const WishList open = listWith("ouverte"), other = listWith("autre");
        const QString mirror = local() + "/liste.json";
        storage->files().save(open);
        // Recorded before the sheet is built, because the sheet takes its open list from the
        // record.
        storage->record().set(open.id);
        storage->files().flush();
        // Whatever earlier steps may have left is removed, so a mirror seen from here on comes
        // from the keeper's saves.
        QFile::remove(mirror);
        ImageCache images{{.imagesFolder = [&] { return storage->folders().images(); }, .read = PictureReading::atOnce()}};
        OpenSheet sheet(*storage, images, std::make_shared<ManualScheduler>());
        ASSERT_EQ(sheet.store->list(), open);

        // This list is not the open one, so its save must leave no mirror even in scratch mode.
        sheet.keeper->save(other);
        storage->files().flush();
        EXPECT_FALSE(FileSystem::exists(mirror));

        WishList changed = open;
        changed.title = "changée";
        // The copy keeps the open list's id, and the commit brings the store's list in line with
        // it before the keeper saves.
        sheet.store->commit(QStringLiteral("Changer"), AnimationSpec::none(), [&](WishList &list) { list = changed; });
        sheet.keeper->save(changed);
        storage->files().flush();
        EXPECT_EQ(FileSystem::exists(mirror), scratch);
        if (scratch) {
            EXPECT_EQ(read(mirror), ListCoding::encode(changed));
        }
        QFile::remove(mirror);
        sheet.keeper->save(changed); // its own file unchanged, the mirror written all the same
        storage->files().flush();
        EXPECT_EQ(FileSystem::exists(mirror), scratch);
    }
}

TEST_F(Storage_, TheLegacyListIsMigratedOnce)
{
    WishList legacy = listWith("ma liste", {gift("A.png")});
    // The single file of the older layout has to be there before make(), since migration happens
    // at creation and only while there are no lists.
    write(local() + "/liste.json", ListCoding::encode(legacy));
    auto storage = make();
    EXPECT_EQ(storage->files().load(legacy.id), legacy);
    EXPECT_EQ(storage->record().current(), legacy.id);
    EXPECT_FALSE(FileSystem::exists(local() + "/liste.json"));
    // The old file is renamed, not rewritten or deleted, so its bytes survive under the new name.
    // There is no flush before this check: the rename must not need one.
    EXPECT_EQ(read(local() + "/liste-avant-mes-listes.json"), ListCoding::encode(legacy));

    // Lists exist: a new legacy file is left alone.
    write(local() + "/liste.json", ListCoding::encode(listWith("autre")));
    auto again = make();
    EXPECT_EQ(again->files().count(), 1);
    EXPECT_TRUE(FileSystem::exists(local() + "/liste.json"));
}

TEST_F(Storage_, AnUndecodableLegacyListStays)
{
    // Valid JSON, but not a list. Renaming it would put it out of reach of a later attempt, so it
    // stays under its own name and nothing is recorded.
    write(local() + "/liste.json", "[]");
    auto storage = make();
    EXPECT_EQ(storage->files().count(), 0);
    EXPECT_EQ(read(local() + "/liste.json"), "[]");
    EXPECT_FALSE(storage->record().current());
}

TEST_F(Storage_, AFailedRenameOfTheLegacyListKeepsIt)
{
    const WishList legacy = listWith("ma liste");
    write(local() + "/liste.json", ListCoding::encode(legacy));
    // The name the old file should move to is already taken. The list is migrated all the same,
    // the earlier backup is not overwritten, and the old file stays where it was. With a list now
    // present, a later creation leaves it alone.
    write(local() + "/liste-avant-mes-listes.json", "déjà là");
    auto storage = make();
    EXPECT_EQ(storage->files().count(), 1);
    EXPECT_EQ(read(local() + "/liste-avant-mes-listes.json"), "déjà là");
    EXPECT_TRUE(FileSystem::exists(local() + "/liste.json"));
}

TEST_F(Storage_, AFailedWriteIsJournaledAndRetried)
{
    auto storage = make();
    const WishList list = listWith("liste");
    QDir(lists()).removeRecursively();
    // A plain file in place of the folder makes every path below it impossible to write, whatever
    // the rights of the user running the tests.
    write(lists(), "un fichier à la place du dossier");
    storage->files().save(list);
    storage->files().flush();
    ASSERT_EQ(journal().size(), 1);
    EXPECT_TRUE(journal()[0].startsWith("enregistrement impossible : ")) << journal()[0].toStdString();
    // No date is kept for a write that failed; otherwise the storage would claim to know a file
    // that does not exist.
    EXPECT_FALSE(StorageProbe::knownDate(*storage, list.id));

    QFile::remove(lists());
    QDir().mkpath(lists());
    // The list is the same as before, so this save would be skipped if the failed one had been
    // remembered as done.
    storage->files().save(list);
    storage->files().flush();
    EXPECT_EQ(read(storage->folders().listPath(list.id)), ListCoding::encode(list));
    // Still the one line from the failure: a save that succeeds adds nothing to the journal.
    EXPECT_EQ(journal().size(), 1);
}

TEST_F(Storage_, AListThatCannotBeEncodedIsJournaledAndNotWritten)
{
    auto storage = make();
    WishList list = listWith("liste", {gift("A.png")});
    // An invalid date makes the list impossible to encode. The failure comes before any file is
    // made, yet the journal line begins as it does for a failed write.
    list.items[0].addedAt = QDateTime();
    storage->files().save(list);
    storage->files().flush();
    EXPECT_FALSE(storage->files().exists(list.id));
    ASSERT_EQ(journal().size(), 1);
    EXPECT_TRUE(journal()[0].startsWith("enregistrement impossible : "));
}

TEST_F(Storage_, AListFileThatIsALinkIsReplacedNeverWrittenThrough)
{
    const QString outside = root.path() + "/bashrc";
    write(outside, "export PATH=/usr/bin\n");
    const WishList list = listWith("liste");
    auto storage = make();
    const QString path = storage->folders().listPath(list.id);
    // Made after creation, where the list's own file would be. The target lies outside the local
    // folder and stands for a file that must not change.
    ASSERT_TRUE(QFile::link(outside, path));

    EXPECT_FALSE(storage->files().load(list.id)); // only regular files are read
    // The target is not a list, so reading through the link would have set a copy of it aside as
    // damaged.
    EXPECT_TRUE(tree(local()).filter("illisible").isEmpty());
    EXPECT_TRUE(ListShelves::summaries(storage->files()).empty());

    storage->files().save(list);
    storage->files().flush();
    // Opening the path for writing would have followed the link and overwritten the target. The
    // save must put a new file in the link's place instead.
    EXPECT_EQ(read(outside), "export PATH=/usr/bin\n");
    EXPECT_TRUE(isFile(path));
    EXPECT_EQ(read(path), ListCoding::encode(list));
}

TEST_F(Storage_, TheOpenListRecordReplacesALink)
{
    const QString outside = root.path() + "/ailleurs.txt";
    write(outside, "garder");
    auto storage = make();
    // The record is written by another route than the lists, so the same rule is checked again for
    // it: the link gives way to a regular file and its target keeps its bytes.
    ASSERT_TRUE(QFile::link(outside, local() + "/etat.json"));
    EXPECT_FALSE(storage->record().current());
    storage->record().set(QUuid::createUuid());
    storage->files().flush();
    EXPECT_EQ(read(outside), "garder");
    EXPECT_TRUE(isFile(local() + "/etat.json"));
}

TEST_F(Storage_, ModificationDatesHaveNanosecondsAndADistantPast)
{
    const QString path = root.path() + "/f";
    write(path, "x");
    // One nanosecond short of the next second: rounding, or passing through a floating-point
    // number, would change the result.
    setTime(path, 1700000000, 999999999);
    EXPECT_EQ(StorageProbe::modificationDate(path).time_since_epoch().count(), 1700000000999999999LL);
    // A file that is not there gets a fixed date instead of an error. It lies before the epoch, so
    // it sorts behind any file dated 1970 or later.
    EXPECT_EQ(StorageProbe::modificationDate(root.path() + "/absent"), FileSystem::distantPast);
    EXPECT_LT(FileSystem::distantPast, FileSystem::FileTime{});
}
