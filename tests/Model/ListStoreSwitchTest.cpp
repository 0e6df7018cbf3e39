/*
 * Checks what happens to the store, the undo stack, the sheet and the files on disk when the open
 * list is replaced, deleted or moved to a cloud folder, or when a backup is restored beside it.
 * StoreSwitch starts from a second list on disk and an open list with unsaved edits, so a switch
 * that forgets to save or to reset shows up. A test then calls the keeper, lets the storage's
 * writer finish where needed, and compares memory with the files. The last test instead writes its
 * files by hand before any store exists.
 */
#include "ListStoreFixture.h"
#include "Model/ListShelves.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>

namespace {

// The animation expected when one list replaces another. The cloud folder test expects none()
// instead, because there the same list stays on the sheet.
const AnimationSpec switchSpring = AnimationSpec::spring(0.45, 0.85);

// The fixed id makes the file's path predictable, and the single gift tells the list apart from a
// new, empty one. Lists built here share that gift's id ending in F1, which the sweep test relies
// on for its picture name.
WishList otherList(const char *id, const QString &title)
{
    WishList list = WishList::makeNew();
    list.id = ModelSamples::uuid(id);
    list.title = title;
    list.items = {ModelSamples::gift("00000000-0000-4000-8000-0000000000F1", QStringLiteral("Vélo"))};
    return list;
}

// ASSERT_TRUE needs a function returning void, and its failure leaves this helper only, not the
// calling test.
void setDate(const QString &path, qint64 seconds)
{
    // The file must be open for its time to be set. ReadWrite keeps the content, where WriteOnly
    // alone would truncate it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), QFileDevice::FileModificationTime));
}

// A file that cannot be opened gives an empty array, so comparing with real content fails instead
// of stopping the test.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A store whose undo history holds one step and whose sheet has a selection and pending pieces.
class StoreSwitch : public StoreFixture {
protected:
    const WishList second = otherList("00000000-0000-4000-8000-000000000002", QStringLiteral("Deuxième"));

    // Leaves two undo steps, the move and the sticker, which is the count that tests of an
    // untouched sheet expect again. Neither edit has reached the disk yet, so the file still holds
    // sampleList().
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Saved before the store opens its own list, so this file is there to be opened, deleted
        // or found as the newest.
        storage->files().save(second);
        open(sampleList());
        store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(),
                      [](WishList &list) { list.items[0].center.x += 5; });
        store->sheet().select(giftB());
        store->addSticker(StickerKind::star); // fresh
        ASSERT_EQ(undo.count(), 2);
        ASSERT_FALSE(store->sheet().freshIDs().isEmpty());
        // The recorders are emptied last, so a test sees just what its own calls caused.
        sounds.clear();
        emissions.clear();
        journal.clear();
    }

    // Everything a switch resets.
    void expectSwitchedTo(const WishList &list)
    {
        // Callers pass the complete expected list, so title, items and id are compared together.
        EXPECT_EQ(store->list(), list);
        storage->files().flush(); // the base is what the writer last wrote or took in
        EXPECT_EQ(keeper->base(), list);
        EXPECT_EQ(storage->record().current(), list.id);
        EXPECT_EQ(undo.count(), 0);
        EXPECT_FALSE(store->sheet().selection());
        EXPECT_TRUE(store->sheet().freshIDs().isEmpty());
        EXPECT_TRUE(store->sheet().crumplingIDs().isEmpty());
        // The version starts at 0 and one switch adds one, so this helper suits the first library
        // change of a test. Two deletions in a row give 2 and need their own checks.
        EXPECT_EQ(store->libraryVersion(), 1);
        // Comparing the whole vector also rejects a second rustle, the sign of a switch made
        // twice.
        EXPECT_EQ(sounds, std::vector<ListStore::Sound>{ListStore::Sound::rustle});
        EXPECT_EQ(lastAnimation("list"), switchSpring);
        EXPECT_EQ(lastAnimation("selection"), switchSpring);
    }

    // The folder switch ends on the storage's writer: waits until its list is shown.
    void waitForTheSwitch()
    {
        // The flush lets the writer finish first; the count then drops once the result has come
        // back to this thread, hence the polling.
        storage->files().flush();
        ASSERT_TRUE(TestSupport::waitUntil([this] { return store->busyCount() == 0; }));
    }

    // No toast gives nullopt, which differs from a toast with empty text.
    std::optional<QString> toastText() const
    {
        return store->toast() ? std::optional<QString>(store->toast()->text) : std::nullopt;
    }
};

TEST_F(StoreSwitch, CreatingSavesTheNewListThenTheOldOne)
{
    // Copied now, because createList replaces the store's list and the edits could no longer be
    // compared with the file.
    const WishList edited = store->list();
    keeper->createList();
    const WishList created = store->list();
    EXPECT_NE(created.id, edited.id);
    // A new list gets an id of its own, so the id is copied over before the remaining fields are
    // compared with the defaults.
    WishList fresh = WishList::makeNew();
    fresh.id = created.id;
    EXPECT_EQ(created, fresh); // defaults
    expectSwitchedTo(created);
    EXPECT_EQ(onDisk(created.id), created);
    EXPECT_EQ(onDisk(edited.id), edited); // the unsaved move was saved before the switch
    EXPECT_EQ(journal, std::vector<QString>{QStringLiteral("nouvelle liste créée")});
    EXPECT_EQ(toastText(), QStringLiteral("Nouvelle liste ! L'ancienne t'attend dans « Mes listes »."));
    // Three files: the sample list, the second one from SetUp and the new one.
    EXPECT_EQ(ListShelves::summaries(storage->files()).size(), 3u);
}

TEST_F(StoreSwitch, OpeningSavesTheCurrentListAndResetsTheSheet)
{
    const WishList edited = store->list();
    keeper->openList(second.id);
    expectSwitchedTo(second);
    // The file now holds the move and the sticker, although nothing but the switch asked for a
    // save.
    EXPECT_EQ(onDisk(edited.id), edited);
    EXPECT_EQ(journal, std::vector<QString>{QStringLiteral("liste ouverte")});
    EXPECT_FALSE(store->toast());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(StoreSwitch, OpeningTheOpenOrAnUnreadableListDoesNothing)
{
    const WishList before = store->list();
    // Three refusals are tried: the id already open, a file that does not parse, and an id without
    // a file.
    const QUuid broken = QUuid::createUuid();
    QFile file(storage->folders().listPath(broken));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pas une liste");
    file.close();
    // Nothing is reset between rounds: each refusal has to leave the state exactly as the previous
    // one did.
    for (const QUuid &id : {before.id, broken, QUuid::createUuid()}) {
        keeper->openList(id);
        EXPECT_EQ(store->list(), before);
        EXPECT_EQ(undo.count(), 2);
        EXPECT_TRUE(sounds.empty());
        EXPECT_TRUE(emissions.empty());
        EXPECT_EQ(store->libraryVersion(), 0);
        EXPECT_FALSE(store->toast());
    }
    // The edits are still pending, so the file keeps the content it had before them. A refused
    // switch must not save on its way out.
    EXPECT_EQ(onDisk(before.id), sampleList()); // not saved
    EXPECT_TRUE(journal.empty());
}

TEST_F(StoreSwitch, DeletingAnotherListLeavesTheSheetAlone)
{
    const WishList before = store->list();
    // The spy counts signals while libraryVersion() gives the value; together they show one
    // announcement for one step.
    QSignalSpy library(store.get(), &ListStore::libraryVersionChanged);
    keeper->deleteList(second.id);
    EXPECT_FALSE(storage->files().exists(second.id));
    EXPECT_EQ(library.count(), 1);
    EXPECT_EQ(store->libraryVersion(), 1);
    EXPECT_EQ(store->list(), before);
    EXPECT_EQ(undo.count(), 2);
    // The selection made in SetUp survives, as do the two undo steps, since the open list is not
    // the one deleted.
    EXPECT_EQ(store->sheet().selection(), giftB());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(StoreSwitch, DeletingSweepsWithTheOpenListsUnsavedPictures)
{
    // A picture only the deleted list used, and one only an unsaved gift of the open list uses.
    QDir().mkpath(storage->folders().images());
    // Both files must exist in the images folder, so that the sweep has one to report and one to
    // spare.
    for (const QString &name :
         {QStringLiteral("00000000-0000-4000-8000-0000000000F1.png"), QStringLiteral("NOUVELLE.png")}) {
        QFile picture(storage->folders().images() + '/' + name);
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write("png");
    }
    // This gift lives in memory alone. A sweep that looked just at the saved lists would take
    // NOUVELLE.png for unused.
    WishItem added = ModelSamples::gift("00000000-0000-4000-8000-0000000000F2");
    added.imageFile = QStringLiteral("NOUVELLE.png");
    store->commit(QStringLiteral("Ajouter un cadeau"), AnimationSpec::none(),
                  [&](WishList &list) { list.items.push_back(added); });
    keeper->deleteList(second.id);
    // The record is written by the writer, so it is read after the flush.
    storage->files().flush();
    QFile record(storage->folders().local() + "/decoupages-inutilises.json");
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QJsonObject unused = QJsonDocument::fromJson(record.readAll()).object();
    // An exact match proves both halves: the deleted list's picture is reported, and the unsaved
    // gift's picture is not.
    EXPECT_EQ(unused.keys(), QStringList{"00000000-0000-4000-8000-0000000000F1.png"});
}

TEST_F(StoreSwitch, DeletingTheOpenListOpensTheNewestWithoutSavingTheDeletedOne)
{
    const WishList third = otherList("00000000-0000-4000-8000-000000000003", QStringLiteral("Troisième"));
    storage->files().save(third);
    // The writes must be finished before the dates are set, or a late one would put the current
    // time back.
    storage->files().flush();
    // 1700000000 is later than 1600000000, so the second list must win over the third, although
    // the third was saved last.
    setDate(storage->folders().listPath(second.id), 1700000000);
    setDate(storage->folders().listPath(third.id), 1600000000);
    const QUuid deleted = store->list().id;
    keeper->deleteList(deleted);
    settle(); // the newest list is chosen on the writer
    expectSwitchedTo(second);
    EXPECT_FALSE(storage->files().exists(deleted));
    // The deleted list had unsaved edits. Moving the clock on gives a leftover autosave the time
    // to fire, which would create the file again.
    advance(5000); // no autosave brings it back
    EXPECT_FALSE(storage->files().exists(deleted));
}

TEST_F(StoreSwitch, DeletingTheOnlyListOpensANewSavedOne)
{
    // Removing the other list first leaves the open one alone. This deletion already raises the
    // library version to 1, hence the 2 checked below.
    keeper->deleteList(second.id);
    sounds.clear();
    const QUuid deleted = store->list().id;
    keeper->deleteList(deleted);
    settle();
    const WishList replacement = store->list();
    EXPECT_NE(replacement.id, deleted);
    EXPECT_EQ(replacement.title, WishList::makeNew().title);
    EXPECT_TRUE(replacement.items.empty());
    // The replacement is on disk at once, without waiting for an edit, so the recorded current id
    // points to a real file.
    EXPECT_EQ(onDisk(replacement.id), replacement);
    EXPECT_EQ(storage->record().current(), replacement.id);
    EXPECT_EQ(storage->files().count(), 1);
    EXPECT_EQ(store->libraryVersion(), 2);
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(StoreSwitch, RestoringABackupAddsListsAndKeepsTheSheet)
{
    const WishList before = store->list();
    // Reading a file that does not exist leaves its name among the missing pictures. The restore
    // must clear that mark, or a picture it brought back would still count as missing.
    images.insertRead(QStringLiteral("absente.png"), images.fullReader(QStringLiteral("absente.png"))());
    ASSERT_FALSE(images.missing().isEmpty());

    QTemporaryDir backup;
    const WishList saved = otherList("00000000-0000-4000-8000-000000000004", QStringLiteral("Sauvée"));
    // The restore looks for lists under "listes", named by their id.
    QDir().mkpath(backup.filePath("listes"));
    QFile file(backup.filePath("listes/00000000-0000-4000-8000-000000000004.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ListCoding::encode(saved));
    file.close();

    keeper->restoreBackup(backup.path());
    EXPECT_EQ(storage->files().load(saved.id), saved);
    EXPECT_EQ(onDisk(before.id), before); // saved first
    EXPECT_EQ(store->list(), before);
    EXPECT_EQ(store->sheet().selection(), giftB());
    EXPECT_EQ(undo.count(), 2);
    EXPECT_TRUE(images.missing().isEmpty());
    EXPECT_EQ(store->libraryVersion(), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Sauvegarde restaurée : tes listes sont dans « Mes listes »."));

    QTemporaryDir empty;
    keeper->restoreBackup(empty.path());
    // The version rises even when the folder held nothing to restore; the toast is what tells the
    // two outcomes apart.
    EXPECT_EQ(store->libraryVersion(), 2);
    EXPECT_EQ(toastText(), QStringLiteral("Rien à restaurer dans ce dossier."));
}

// ---- The cloud folder ---------------------------------------------------------------------------------

TEST_F(StoreSwitch, SwitchingTheCloudOnWithoutACloudOnlyAsksToTurnItOn)
{
    const WishList edited = store->list();
    // The fixture's storage has no cloud folder, so the request is refused: the undo steps stay
    // and the library version does not move.
    keeper->setICloudSync(true);
    waitForTheSwitch();
    EXPECT_EQ(toastText(),
              QStringLiteral("Active iCloud Drive dans Réglages Système → ton nom → iCloud, puis réessaie."));
    EXPECT_EQ(store->libraryVersion(), 0);
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(store->list(), edited);
    EXPECT_EQ(onDisk(edited.id), edited); // saved first
    EXPECT_FALSE(storage->folders().isInCloud());
}

TEST_F(StoreSwitch, SwitchingTheCloudOnAndOff)
{
    const QString cloudRoot = folder.filePath(QStringLiteral("Nextcloud"));
    QDir().mkpath(cloudRoot);
    // The temporary object writes its value out when it is destroyed at the end of the statement,
    // before the storage below reads the setting and starts in the local folder.
    QSettings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("synchroICloud"), false);
    Storage::Settings configuration;
    Storage::Parts storageParts;
    configuration.localFolder = folder.filePath(QStringLiteral("Hollyquill"));
    configuration.cloudRoot = cloudRoot;
    storageParts.journal = [this](const QString &line) { note(line); };
    storageParts.clock = std::make_shared<SystemClock>();
    storageParts.writer = &writer;
    // Torn down from the user to the used: the keeper and the store go before the storage, and the
    // storage before its settings are replaced.
    keeper.reset();
    store.reset();
    // The stack outlives the store, so the steps left by SetUp are dropped by hand.
    undo.clear();
    storage.reset();
    settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // A raw pointer: the settings object must live as long as the new storage.
    storageParts.settings = settings.get();
    storage = std::make_unique<Storage>(configuration, storageParts);
    makeStore();
    ASSERT_FALSE(storage->folders().isInCloud());
    // Text typed immediately before the switch has to travel too, so it is part of the list
    // compared afterwards.
    store->setText(ListStore::ListText::title, QStringLiteral("Tapé juste avant"));
    store->commit(QStringLiteral("Déplacer"), AnimationSpec::none(),
                  [](WishList &list) { list.items[0].center.x += 5; });
    const WishList moved = store->list();
    store->sheet().select(giftA());
    images.insertRead(QStringLiteral("absente.png"), images.fullReader(QStringLiteral("absente.png"))());
    emissions.clear();
    sounds.clear();

    keeper->setICloudSync(true);
    waitForTheSwitch();
    EXPECT_TRUE(storage->folders().isInCloud());
    EXPECT_EQ(store->list(), moved); // saved, copied across and loaded again from there
    EXPECT_EQ(keeper->base(), moved);
    // The sample list's id ends in 1, which gives this file name under the cloud root.
    EXPECT_TRUE(
        QFileInfo::exists(cloudRoot + "/Hollyquill/listes/00000000-0000-4000-8000-000000000001.json"));
    EXPECT_EQ(undo.count(), 0);
    EXPECT_FALSE(store->sheet().selection());
    EXPECT_TRUE(images.missing().isEmpty());
    EXPECT_EQ(store->libraryVersion(), 1);
    // The same list comes back from another folder, so it is shown without animation and without
    // the rustle.
    EXPECT_EQ(lastAnimation("list"), AnimationSpec::none());
    EXPECT_EQ(lastAnimation("selection"), AnimationSpec::none());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(
        toastText(),
        QStringLiteral("Synchro iCloud activée : tes listes sont dans iCloud Drive, sur tous tes Mac."));

    // The way back must return the same list and raises the version a second time.
    keeper->setICloudSync(false);
    waitForTheSwitch();
    EXPECT_FALSE(storage->folders().isInCloud());
    EXPECT_EQ(store->list(), moved);
    EXPECT_EQ(store->libraryVersion(), 2);
    EXPECT_EQ(toastText(), QStringLiteral("Synchro iCloud désactivée : tes listes restent sur ce Mac."));
}

using StoreOpening = StoreFixture;

// Opening, showing and switching lists write nothing, whoever wrote the files (here another version of
// the application, in compact JSON): each file keeps its bytes and its date, the date of the last change
// someone made, so "Mes listes" keeps its order and a synced folder sends nothing.
TEST_F(StoreOpening, OpeningAndSwitchingListsWriteNothing)
{
    const WishList first = sampleList();
    const WishList other = otherList("00000000-0000-4000-8000-000000000002", QStringLiteral("Deuxième"));
    std::map<QUuid, std::pair<QByteArray, QDateTime>> before;
    for (const WishList &list : {first, other}) {
        const QString path = storage->folders().listPath(list.id);
        QDir().mkpath(QFileInfo(path).path());
        // The text is made compact so that a rewrite in the application's own layout would change
        // the bytes.
        const QByteArray bytes =
            QJsonDocument::fromJson(ListCoding::encode(list)).toJson(QJsonDocument::Compact);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // A date well in the past makes any later write visible as a newer one.
        setDate(path, 1700000000);
        // The date is read back from the file, so both sides of the later comparison come from the
        // file system.
        before[list.id] = {bytes, QFileInfo(path).lastModified()};
    }
    // Recorded before the store is made, so that it starts on this list.
    storage->record().set(first.id);
    makeStore();
    // Each id differs from the list open at that moment, so all three rounds are real switches,
    // and both files are left at least once.
    for (const QUuid &id : {other.id, first.id, other.id}) {
        keeper->openList(id);
        ASSERT_EQ(store->list().id, id);
        advance(1000);                 // the autosave after the switch
        keeper->save(store->list()); // the library's, before it reads the lists
    }
    // A write still waiting would escape the checks below.
    storage->files().flush();
    for (const auto &[id, kept] : before) {
        EXPECT_EQ(bytesOf(storage->folders().listPath(id)), kept.first) << ListCoding::uuidText(id).toStdString();
        EXPECT_EQ(QFileInfo(storage->folders().listPath(id)).lastModified(), kept.second);
    }
    EXPECT_EQ(ListShelves::summaries(storage->files()).size(), 2u);
}
