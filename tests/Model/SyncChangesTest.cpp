/*
 * Checks how changes made to the working folder from outside are noticed. Making the storage notes
 * the lists' file dates and the number of pictures; each look compares the disk with that, returns
 * what differs, journals it and remembers the new state. So files written before make() are known,
 * and later ones are changes unless the storage wrote them itself. A look also unites duplicates
 * left by sync clients with their list, through the file writer, hence the flush before their
 * files are checked. The last tests follow the watcher that turns bursts of file events into one
 * call of a handler.
 */
#include "Platform/FolderWatcher.h"
#include "StorageProbe.h"
#include "StorageFixture.h"
#include "TestSupport.h"

#include <QTest>
#include <functional>

namespace {

using SyncChanges = StorageFixture;

// Chained arg() calls fill %1, then %2: line(3, 1) reads "synchro : 3 liste(s) changée(s), 1
// jetée(s)".
QString line(qsizetype changed, qsizetype removed)
{
    return QStringLiteral("synchro : %1 liste(s) changée(s), %2 jetée(s)").arg(changed).arg(removed);
}

const QString merged = QStringLiteral("synchro : copie en double réunie");

} // namespace

TEST_F(SyncChanges, EachKindOfChangeIsReportedWithItsJournalLine)
{
    const WishList kept = listWith("gardée"), touched = listWith("touchée"), gone = listWith("jetée"),
                   spoiled = listWith("abîmée");
    for (const WishList &l : {kept, touched, gone, spoiled}) {
        writeList(l);
        // A fixed date lets the touched list differ later by exactly one nanosecond.
        setTime(lists() + '/' + text(l.id) + ".json", 1700000000);
    }
    auto storage = make();
    EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});

    const WishList added = listWith("nouvelle");
    writeList(added);
    // The content stays the same, so the date alone makes this a change, and it is compared finer
    // than whole seconds.
    setTime(lists() + '/' + text(touched.id) + ".json", 1700000000, 1); // one nanosecond later
    QFile::remove(lists() + '/' + text(gone.id) + ".json");
    // Still counted as changed, not removed: contents that are no list do not make the file gone.
    write(lists() + '/' + text(spoiled.id) + ".json", "pas du json");
    // Neither lists nor copies.
    write(lists() + "/." + text(added.id) + ".json", "{}");
    write(lists() + '/' + text(added.id) + ".JSON", "{}");
    write(lists() + "/notes.json", "{}");
    // Shaped like a UUID, but the final G is not a hexadecimal digit.
    write(lists() + "/0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG.json", "{}");
    write(lists() + "/cible.json", ListCoding::encode(listWith("cible")));
    // One link bears a list's name, the other a duplicate's. Their target is a valid list, so it
    // is being links that rules them out; the second must also still be there after the look.
    const QUuid linked = QUuid::createUuid();
    ASSERT_TRUE(QFile::link(lists() + "/cible.json", lists() + '/' + text(linked) + ".json"));
    ASSERT_TRUE(QFile::link(lists() + "/cible.json", lists() + '/' + text(linked) + " 2.json"));

    const ChangeScan::Changes changes = storage->changes().changesSinceLastLook();
    // Three changed and one removed, the numbers of the journal line below.
    EXPECT_EQ(changes.changed, (QSet<QUuid>{added.id, touched.id, spoiled.id}));
    EXPECT_EQ(changes.removed, QSet<QUuid>{gone.id});
    EXPECT_FALSE(changes.imagesChanged);
    EXPECT_EQ(journal(), QStringList{line(3, 1)});
    EXPECT_TRUE(FileSystem::kind(lists() + '/' + text(linked) + " 2.json") == FileSystem::Kind::link);

    // What was seen is now known.
    EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});
    EXPECT_EQ(journal().size(), 1);
}

TEST_F(SyncChanges, OwnWritesAreNotChanges)
{
    auto storage = make();
    WishList list = listWith("ici");
    // Saving notes the new state as known. Otherwise each save would come back at the next look as
    // somebody else's change.
    storage->files().save(list);
    storage->saveImage(png(), "png");
    list.title = "encore";
    storage->files().save(list);
    EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(SyncChanges, PicturesCountedAgainstTheLastLook)
{
    write(images() + "/A.png", png());
    auto storage = make();
    write(images() + "/B.png", png());
    ChangeScan::Changes changes = storage->changes().changesSinceLastLook();
    EXPECT_TRUE(changes.imagesChanged);
    EXPECT_TRUE(changes.changed.isEmpty() && changes.removed.isEmpty());
    // A change of pictures alone is journaled too, with both counts at zero.
    EXPECT_EQ(journal(), QStringList{line(0, 0)});

    EXPECT_FALSE(storage->changes().changesSinceLastLook().imagesChanged);
    // The count falls from 2 to 1: fewer pictures are a change just as more are.
    QFile::remove(images() + "/A.png"); // a sweep or another machine
    EXPECT_TRUE(storage->changes().changesSinceLastLook().imagesChanged);
    write(images() + "/.en-cours", "x"); // hidden names do not count
    EXPECT_FALSE(storage->changes().changesSinceLastLook().imagesChanged);
    // Of the four looks, only the two that found a change wrote a line.
    EXPECT_EQ(journal().size(), 2);
}

TEST_F(SyncChanges, AnUnlistableListsFolderReportsNothingAndForgetsNothing)
{
    const WishList a = listWith("a"), b = listWith("b");
    writeList(a);
    writeList(b);
    write(images() + "/A.png", png());
    auto storage = make();
    // Kept to show that a failed look leaves the known dates as they were. If it cleared them, a
    // list deleted later could not be recognised as removed.
    const auto known = StorageProbe::knownDates(*storage);

    const QString away = root.path() + "/ailleurs";
    ASSERT_TRUE(QDir().rename(lists(), away)); // the mount went away
    // A folder that cannot be listed is not an empty one, or both lists would be reported as
    // removed.
    EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});
    EXPECT_EQ(StorageProbe::knownDates(*storage), known);
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), 1);
    EXPECT_FALSE(QFileInfo::exists(lists()));
    EXPECT_TRUE(journal().isEmpty());

    // Renaming a folder leaves the dates of the files in it alone, so they match the known ones
    // again.
    ASSERT_TRUE(QDir().rename(away, lists())); // and came back as it was
    EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});
    QFile::remove(lists() + '/' + text(a.id) + ".json");
    EXPECT_EQ(storage->changes().changesSinceLastLook().removed, QSet<QUuid>{a.id});
}

TEST_F(SyncChanges, ACopyOfAnExistingListIsUnitedSavedAndRemoved)
{
    WishList mine = listWith("mienne", {gift("A.png"), gift("B.png")});
    Sticker star;
    mine.stickers.push_back(star);
    writeList(mine);
    auto storage = make();

    WishList copy = mine;
    copy.id = QUuid::createUuid(); // the name's id wins
    copy.title = "autre titre";
    const WishItem c = gift("C.png");
    // The copy has C, then B, which the list also has. The union must add C only and not repeat B.
    copy.items = {c, mine.items[1]};
    Sticker heart;
    heart.kind = StickerKind::heart;
    copy.stickers = {heart, star};
    const QString copyPath = lists() + '/' + text(mine.id) + " 2.json";
    write(copyPath, ListCoding::encode(copy));

    const ChangeScan::Changes changes = storage->changes().changesSinceLastLook();
    // The union is written and the copy removed by the writer, so the disk is checked only after
    // it has finished.
    storage->files().flush();
    EXPECT_EQ(changes.changed, QSet<QUuid>{mine.id});
    EXPECT_FALSE(QFileInfo::exists(copyPath));
    EXPECT_EQ(journal(), (QStringList{merged, line(1, 0)}));

    // A, B and C for the items, star and heart for the stickers. The title remains that of the
    // existing list, "mienne", as the copy only adds entries.
    WishList expected = mine; // the existing list first, then what only the copy holds
    expected.items.push_back(c);
    expected.stickers.push_back(heart);
    EXPECT_EQ(ListCoding::decode(read(lists() + '/' + text(mine.id) + ".json")), expected);
    // The merge was recorded as the program's own write.
    EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});
}

TEST_F(SyncChanges, ACopyEqualToItsListIsStillReported)
{
    const WishList list = listWith("même", {gift("A.png")});
    writeList(list);
    auto storage = make();
    // Another form of duplicate name, with the suffix in brackets. The union adds nothing here,
    // but the list is reported all the same, and the copy does not count as a second list.
    write(lists() + '/' + text(list.id) + " (conflit 2024-12-01).json", ListCoding::encode(list));
    EXPECT_EQ(storage->changes().changesSinceLastLook().changed, QSet<QUuid>{list.id});
    EXPECT_EQ(storage->files().count(), 1);
}

TEST_F(SyncChanges, ACopyWithoutItsListBecomesThatList)
{
    auto storage = make();
    const QUuid id = QUuid::createUuid();
    const WishList copy = listWith("orpheline", {gift("A.png")});
    // The file name carries one id and the JSON another. The list is stored under the id of the
    // name, as the expected value below shows.
    write(lists() + '/' + text(id) + "_conflict-20241201-101010.json", ListCoding::encode(copy));
    EXPECT_EQ(storage->changes().changesSinceLastLook().changed, QSet<QUuid>{id});
    storage->files().flush();
    WishList expected = copy;
    expected.id = id;
    EXPECT_EQ(storage->files().load(id), expected);
    EXPECT_EQ(storage->files().count(), 1);
    // The copy's own file is gone, and the list's is the only one left.
    EXPECT_EQ(tree(lists()), QStringList{text(id) + ".json"});
}

TEST_F(SyncChanges, AnInvalidCopyStaysAndIsTriedAgain)
{
    const WishList list = listWith("liste");
    writeList(list);
    auto storage = make();
    const QString copyPath = lists() + '/' + text(list.id) + " 2.json";
    write(copyPath, "{ pas une liste");
    // The second look shows that the bad copy was not noted as dealt with after the first; if it
    // were, the repaired file might never be merged.
    for (int look = 0; look < 2; ++look) {
        EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});
        EXPECT_TRUE(isFile(copyPath));
    }
    EXPECT_TRUE(journal().isEmpty());
    // The copy is not set aside as an unreadable list either: it may simply not have arrived whole
    // yet.
    EXPECT_FALSE(QDir(local()).entryList({"liste-illisible-*"}).size());

    write(copyPath, ListCoding::encode(list)); // made whole by the sync client later
    EXPECT_EQ(storage->changes().changesSinceLastLook().changed, QSet<QUuid>{list.id});
    storage->files().flush();
    EXPECT_FALSE(QFileInfo::exists(copyPath));
}

// The union goes to the writer, which cannot write it: the copy stays for the next look, which tries again.
TEST_F(SyncChanges, ACopyWhoseMergeCannotBeWrittenStays)
{
    auto storage = make();
    const QUuid id = QUuid::createUuid();
    // A file cannot be written where a folder has the same name, so every save of this list fails.
    QDir().mkpath(lists() + '/' + text(id) + ".json"); // a folder where the list would go
    const QString copyPath = lists() + '/' + text(id) + " 2.json";
    write(copyPath, ListCoding::encode(listWith("copie")));
    for (int look = 0; look < 2; ++look) {
        storage->changes().changesSinceLastLook();
        storage->files().flush();
        // The copy may go only once the union is on disk. Here it holds the only text of the list,
        // which an earlier removal would lose.
        EXPECT_TRUE(isFile(copyPath));
    }
    // One failed save for each look, which proves that the second look tried again.
    EXPECT_EQ(journal().filter("enregistrement impossible : ").size(), 2) << journal().join('\n').toStdString();
    EXPECT_TRUE(journal().filter("copie en double impossible").isEmpty());
}

TEST_F(SyncChanges, ACopyIsMergedIntoTheListFileThroughALinkSafeWrite)
{
    const WishList list = listWith("liste");
    auto storage = make();
    const QString secret = root.path() + "/secret.txt";
    write(secret, "ne pas toucher");
    const QString listPath = lists() + '/' + text(list.id) + ".json";
    // The list's own name is a link to a file outside the folder. Writing through it would replace
    // the text of secret.txt with the list.
    ASSERT_TRUE(QFile::link(secret, listPath)); // planted by someone else
    write(lists() + '/' + text(list.id) + " 2.json", ListCoding::encode(list));
    EXPECT_EQ(storage->changes().changesSinceLastLook().changed, QSet<QUuid>{list.id});
    storage->files().flush();
    EXPECT_EQ(read(secret), "ne pas toucher");
    EXPECT_TRUE(isFile(listPath));
    // The list loads from that name while the secret keeps its text, so the link was replaced and
    // not followed.
    EXPECT_EQ(storage->files().load(list.id), list);
}

// ---- The watcher on the working folder (real inotify) ---------------------------------------------

class SyncWatcher : public StorageFixture {
protected:
    int calls = 0;
    std::function<void()> counter()
    {
        // The lambda holds this, so it must not be called after the fixture is gone. Each test
        // keeps its storage in a local variable, which ends first.
        return [this] { ++calls; };
    }
};

TEST_F(SyncWatcher, NothingWatchesBeforeAHandlerIsSet)
{
    auto storage = make();
    EXPECT_EQ(StorageProbe::watcher(*storage), nullptr);
    // A restart without a handler must not create a watcher, as there would be nobody to call.
    StorageProbe::restartWatcher(*storage);
    EXPECT_EQ(StorageProbe::watcher(*storage), nullptr);
}

TEST_F(SyncWatcher, ABurstInTheWorkingFolderGivesOneCall)
{
    auto storage = make();
    storage->changes().setOnChange(counter());
    ASSERT_TRUE(StorageProbe::watcher(*storage));
    EXPECT_EQ(StorageProbe::watcher(*storage)->folder(), local());
    EXPECT_TRUE(StorageProbe::watcher(*storage)->isRunning());

    writeList(listWith("une"));
    writeList(listWith("deux"));
    write(images() + "/A.png", png());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return calls == 1; }));
    // waitUntil returns at the first call. Waiting past another debounce period gives a second,
    // unwanted call the time to show up.
    QTest::qWait(FolderWatcher::debounceMs + 200);
    EXPECT_EQ(calls, 1);
}

TEST_F(SyncWatcher, ARestartCancelsTheOldWatchersPendingCall)
{
    auto storage = make();
    storage->changes().setOnChange(counter());
    // This pointer is used after the restart, so the old watcher has to outlive it for a while.
    // The test no longer touches it once the event loop runs again.
    FolderWatcher *old = StorageProbe::watcher(*storage);
    writeList(listWith("une"));
    // The restart must come while a call is pending; otherwise there would be nothing to cancel
    // and the test would prove nothing.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return old->isPending(); }));

    StorageProbe::restartWatcher(*storage);
    EXPECT_FALSE(old->isRunning());
    EXPECT_FALSE(old->isPending());
    ASSERT_TRUE(StorageProbe::watcher(*storage));
    EXPECT_NE(StorageProbe::watcher(*storage), old);
    old->fire(); // a late callback of the old one does nothing
    EXPECT_FALSE(old->isPending());
    QTest::qWait(FolderWatcher::debounceMs + 200);
    // The pending call is dropped, not handed to the new watcher, which reports only what happens
    // from now on.
    EXPECT_EQ(calls, 0);

    writeList(listWith("deux")); // the new one watches
    EXPECT_TRUE(TestSupport::waitUntil([&] { return calls == 1; }));
}

TEST_F(SyncWatcher, NoHandlerStopsWatching)
{
    auto storage = make();
    storage->changes().setOnChange(counter());
    FolderWatcher *old = StorageProbe::watcher(*storage);
    writeList(listWith("une"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return old->isPending(); }));

    // An empty handler ends the watching at once: the pending call is cancelled, and the write
    // below goes unnoticed.
    storage->changes().setOnChange(nullptr);
    EXPECT_EQ(StorageProbe::watcher(*storage), nullptr);
    EXPECT_FALSE(old->isRunning());
    EXPECT_FALSE(old->isPending());
    writeList(listWith("deux"));
    QTest::qWait(FolderWatcher::debounceMs + 200);
    EXPECT_EQ(calls, 0);
}

TEST_F(SyncWatcher, SettingAHandlerAgainReplacesTheWatcher)
{
    auto storage = make();
    int others = 0;
    storage->changes().setOnChange(counter());
    FolderWatcher *first = StorageProbe::watcher(*storage);
    // A separate counter shows which handler was called: the new one once, the replaced one not at
    // all.
    storage->changes().setOnChange([&] { ++others; });
    EXPECT_FALSE(first->isRunning());
    writeList(listWith("une"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return others == 1; }));
    EXPECT_EQ(calls, 0);
}
