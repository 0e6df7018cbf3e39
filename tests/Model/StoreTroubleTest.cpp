// What the person is told when the disk lets the lists down: an open list that cannot be read.
#include "StoreTroubleFixture.h"
#include "Model/ListShelves.h"

#include <QCoreApplication>
#include <QDir>
#include <fcntl.h>
#include <iostream>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The list recorded as open cannot be read: another one opens, and a bubble that stays until read says
// why and where its copy is in the application (never a file path), and, when the copy reads as lists
// (too many gifts), that it can be taken back there (the journal too); until the mend it vanished without
// a word, and later named the copy's path. The damaged file goes from the lists once its copy holds it
// whole (until the mend it stayed, and each one was left there for good); one too large to read is set
// aside as far as the limits allow, and stays.
TEST_F(StoreTrouble, ADamagedOpenListIsToldWithWhereItsCopyIs)
{
    const auto padded = [] {
        QByteArray bytes = ListCoding::encode(WishList::makeNew());
        return bytes.append(QByteArray(ListCoding::Limits::fileBytes + 1 - bytes.size(), ' '));
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        QString said;
        bool stays;
    };
    const QString damaged = QStringLiteral("Ta liste est abîmée, je n'arrive pas à la lire 😟 J'en ai gardé une copie "
                                           "dans « Mes listes », sous « À reprendre ».");
    const QString takeable = QStringLiteral("Ta liste est trop grande pour ta feuille, je n'arrive pas à la lire 😟 Je "
                                            "l'ai mise de côté : tu peux la reprendre dans « Mes listes », sous « À "
                                            "reprendre ».");
    const Case cases[] = {
        {"garbage", "{ pas fini", damaged, false},
        {"cut short", ListCoding::encode(sampleList()).left(200), damaged, false},
        {"too many gifts", ListCoding::encode(withGifts(ListCoding::Limits::gifts + 1)), takeable, false},
        // What a list file may hold of it reads as a list.
        {"too many bytes", padded(), takeable, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshFolder();
        const WishList other = sampleList();
        storage->files().save(other);
        const QUuid lost = QUuid::createUuid();
        storage->files().flush();
        put(listFile(lost), c.bytes);
        storage->record().set(lost);
        journal.clear();
        start();
        settle(); // what the launch told
        settle();

        EXPECT_EQ(store->list().id, other.id);
        const QStringList copies = QDir(local()).entryList({"liste-illisible-*.json"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(get(local() + "/" + copies[0]) == c.bytes.left(ListCoding::Limits::fileBytes));
        EXPECT_EQ(QFile::exists(listFile(lost)), c.stays);
        if (c.stays) {
            EXPECT_TRUE(get(listFile(lost)) == c.bytes);
        }
        ASSERT_EQ(notices.size(), 1) << notices.join(" | ").toStdString();
        EXPECT_EQ(notices[0].toStdString(), c.said.toStdString());
        EXPECT_TRUE(journaled(QStringLiteral("liste ouverte illisible, mise de côté : ") + local() + "/" + copies[0]))
            << (journal.empty() ? std::string() : journal.back().toStdString());
    }
}

// A list file far over the limits (a disk's garbage, a file dropped in the folder) is refused from its
// size by every read: the library and the open list stay as they are, and nothing of it is read.
TEST_F(StoreTrouble, AHugeListFileIsRefusedUnread)
{
    freshFolder();
    const WishList other = sampleList();
    storage->files().save(other);
    storage->record().set(other.id);
    storage->files().flush();
    const QString huge = listFile(QUuid::createUuid());
    const qint64 size = qint64(64) << 20;
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size)); // sparse: nothing written
    }
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(huge).constData(), IN_ACCESS), 0);

    start();
    EXPECT_EQ(store->list().id, other.id);
    const std::vector<ListShelves::Summary> summaries = ListShelves::summaries(storage->files());
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].id, other.id);
    EXPECT_EQ(storage->files().count(), 2);

    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the file was read";
    ::close(watch);
    EXPECT_EQ(QFileInfo(huge).size(), size);
}

// A folder that refuses the saves: the first failure is told in words naming the cause, later edits try
// again (told again once a minute has passed), the list is put in safety at quit; once the folder takes
// writes again the next edit saves and says so, and the next launch takes back what was put in safety
// without undoing what was saved since, and says so once.
TEST_F(StoreTrouble, RefusedSavesAreToldRetriedAndRescuedAtQuit)
{
    using Trouble = std::shared_ptr<void>;
    std::vector<TestSupport::DiskTrouble> cases = TestSupport::refusingDisks();
    cases.push_back({"folder replaced by a link",
                     [](const QString &lists, QString &) -> Trouble {
                         const QString moved = lists + QStringLiteral("-ailleurs");
                         if (!QDir().rename(lists, moved) || !QFile::link(moved, lists))
                             return nullptr;
                         return std::shared_ptr<int>(new int(0), [lists, moved](int *undone) {
                             QFile::remove(lists);
                             QDir().rename(moved, lists);
                             delete undone;
                         });
                     },
                     QStringLiteral("Ton dossier a disparu, je n'arrive pas à enregistrer 😟")});
    const QString saidAgain = QStringLiteral("Ça y est, ta liste est de nouveau enregistrée 👍");
    QStringList skipped;
    for (const TestSupport::DiskTrouble &c : cases) {
        SCOPED_TRACE(c.what);
        const WishList list = startOnSample();
        QString why;
        Trouble trouble = c.make(storage->folders().lists(), why);
        if (!trouble) {
            EXPECT_FALSE(why.isEmpty()) << "the trouble could not be made";
            skipped << QString::fromUtf8(c.what) + QStringLiteral(": ") + why;
            continue;
        }
        journal.clear();

        edit(QStringLiteral("Un"));
        EXPECT_EQ(toasts, QStringList{c.said});
        edit(QStringLiteral("Deux"));
        EXPECT_EQ(journaledCount(QStringLiteral("enregistrement impossible")), 2);
        EXPECT_EQ(toasts.size(), 1);
        advance(int(ListKeeper::saveTroubleRepeat.count()));
        edit(QStringLiteral("Trois"));
        EXPECT_EQ(toasts, (QStringList{c.said, c.said}));

        keeper->saveAtQuit();
        const QStringList rescued = QDir(storage->kept().rescueFolders().value(0)).entryList({"*.json"}, QDir::Files);
        ASSERT_EQ(rescued.size(), 1);
        const QByteArray kept = get(storage->kept().rescueFolders().value(0) + "/" + rescued[0]);
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_EQ(ListCoding::decode(kept).title, QStringLiteral("Trois"));

        trouble.reset();
        edit(QStringLiteral("Quatre"));
        EXPECT_EQ(toasts.back(), saidAgain);
        ASSERT_TRUE(onDisk(list.id));
        EXPECT_EQ(onDisk(list.id)->title, QStringLiteral("Quatre"));

        start(); // the next launch
        settle(); // what the launch told
        settle();
        EXPECT_EQ(notices, QStringList{QStringLiteral("La dernière fois, je n'ai pas pu enregistrer ta liste : je l'avais "
                                                      "mise à l'abri, la revoilà 👍")});
        EXPECT_EQ(store->list().title, QStringLiteral("Quatre"));
        EXPECT_TRUE(QDir(storage->kept().rescueFolders().value(0)).entryList({"*.json"}, QDir::Files).isEmpty());
        start(); // told once
        settle(); // what the launch told
        settle();
        EXPECT_TRUE(notices.isEmpty());
    }
    if (!skipped.isEmpty())
        std::cout << "skipped: " << skipped.join("; ").toStdString() << std::endl;
}

// While saves are refused, a sync or backup client touches the open list's file, its bytes unchanged:
// the gift just taped on stays (on the sheet, then on disk once the disk takes writes again), and the
// sheet says "saved again" only once its own list is on disk. Before the mend the failed save had made
// the unsaved list the base of the merge: the gift vanished and the bubble said the list was saved.
TEST_F(StoreTrouble, ATouchOfTheFileWhileSavesAreRefusedKeepsTheGiftUnsaid)
{
    if (!TestSupport::hasPrivateMounts())
        GTEST_SKIP() << "no mount namespace of its own: no disk that refuses root's writes";
    const QString saidAgain = QStringLiteral("Ça y est, ta liste est de nouveau enregistrée 👍");
    // The lists folder refusing writes from begin() to end(), while a sync client sees it at client.
    struct Refusal {
        QString client;
        std::function<void()> begin, end;
        std::shared_ptr<void> kept; // what the refusal needs (its mounts)
    };
    struct Case {
        const char *what;
        std::function<std::optional<Refusal>(const QString &lists)> make; // before the list is saved
        QString said;
    };
    const Case cases[] = {
        {"full disk",
         [](const QString &lists) -> std::optional<Refusal> {
             auto disk = std::make_shared<TestSupport::SmallDisk>(lists, 256 * 1024);
             if (!disk->made())
                 return std::nullopt;
             return Refusal{lists, [disk] { disk->fill(); }, [disk] { disk->empty(); }, disk};
         },
         QStringLiteral(
             "Le disque est plein, je n'arrive plus à enregistrer 😟 Il faut faire un peu de place.")},
        {"read-only folder",
         [](const QString &lists) -> std::optional<Refusal> {
             const QString client = lists + QStringLiteral("-vu-par-le-client");
             QDir().mkpath(client);
             if (::mount(QFile::encodeName(lists).constData(), QFile::encodeName(client).constData(), nullptr,
                         MS_BIND, nullptr) != 0)
                 return std::nullopt;
             auto readOnly = std::make_shared<std::optional<TestSupport::ReadOnlyFolder>>();
             std::shared_ptr<void> view(new int(0), [client, readOnly](int *none) {
                 readOnly->reset();
                 ::umount2(QFile::encodeName(client).constData(), MNT_DETACH);
                 delete none;
             });
             return Refusal{client, [readOnly, lists] { readOnly->emplace(lists); },
                            [readOnly] { readOnly->reset(); }, view};
         },
         QStringLiteral("Je n'ai pas le droit d'écrire dans ton dossier, je n'arrive pas à enregistrer 😟")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshFolder();
        std::optional<Refusal> refusal = c.make(storage->folders().lists());
        ASSERT_TRUE(refusal);
        const WishList list = sampleList();
        storage->files().save(list);
        storage->record().set(list.id);
        storage->files().flush();
        start();
        refusal->begin();
        journal.clear();

        const WishItem sledge =
            ModelSamples::gift("00000000-0000-4000-8000-0000000000E1", QStringLiteral("Luge"));
        store->commit(QStringLiteral("Ajouter un cadeau"), AnimationSpec::none(),
                      [&](WishList &l) { l.items.push_back(sledge); });
        advance(int(ListKeeper::autosaveDelay.count()));
        storage->files().flush();
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(toasts, QStringList{c.said});

        const QString touched =
            refusal->client + '/' + ListCoding::uuidText(list.id) + QStringLiteral(".json");
        const QByteArray bytes = get(touched);
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(touched).constData(), nullptr, 0), 0);
        keeper->syncFromDisk();
        edit(QStringLiteral("Toujours refusée"));

        EXPECT_EQ(store->list().items.back(), sledge) << "the gift left the sheet";
        EXPECT_EQ(get(touched), bytes);
        EXPECT_EQ(toasts, QStringList{c.said}) << "a false word of saving or of a change elsewhere";
        EXPECT_FALSE(journaled(QStringLiteral("synchro : liste mise à jour")));
        EXPECT_FALSE(journaled(QStringLiteral("enregistrement de nouveau possible")));

        refusal->end();
        edit(QStringLiteral("Enfin"));
        EXPECT_EQ(toasts.back(), saidAgain);
        ASSERT_TRUE(onDisk(list.id));
        EXPECT_EQ(onDisk(list.id)->items.back(), sledge);
    }
}

namespace {

class StoreLeftUnsaved : public StoreTrouble {
protected:
    WishList other;

    // The sample list open, and another one saved.
    WishList startOnTwo()
    {
        const WishList list = startOnSample();
        other = sampleList();
        other.id = QUuid::createUuid();
        other.title = QStringLiteral("Autre");
        other.items.clear();
        storage->files().save(other);
        settle();
        return list;
    }

    // A gift the folder refuses on the open list, then the other list opened, or a new one made: the open
    // list's save on the way out refused too. The gift.
    WishItem leaveARefusedGift(bool makingNew)
    {
        WishItem gift = ModelSamples::gift("00000000-0000-4000-8000-000000000001", QStringLiteral("Vélo"));
        gift.id = QUuid::createUuid();
        store->commit(QStringLiteral("Ajouter"), AnimationSpec::none(), [&](WishList &list) { list.items.push_back(gift); });
        if (makingNew)
            keeper->createList();
        else
            keeper->openList(other.id);
        settle();
        return gift;
    }
};

} // namespace

// A gift's save refused, then the child goes to another list (its save on the way out refused too).
// Until the mend the list left behind was neither kept nor tried again: at quit only the open list was
// put in safety, the gift was in no file, and once another list's save worked the bubble said all was
// saved. Now it is put in safety at quit, and the next launch brings it back.
TEST_F(StoreLeftUnsaved, AListLeftWithARefusedSaveIsRescuedAtQuit)
{
    for (const bool makingNew : {false, true}) {
        SCOPED_TRACE(makingNew ? "a new list" : "another list opened");
        const WishList list = startOnTwo();
        QString why;
        std::shared_ptr<void> refusing = TestSupport::refusingDisks()[0].make(storage->folders().lists(), why);
        ASSERT_TRUE(refusing) << why.toStdString();
        const WishItem gift = leaveARefusedGift(makingNew);
        ASSERT_NE(store->list().id, list.id);
        keeper->save(store->list()); // the quit
        storage->files().flush();
        keeper->saveAtQuit();
        refusing.reset();

        start();
        settle();
        ASSERT_EQ(store->list().id, list.id);
        EXPECT_TRUE(std::ranges::any_of(store->list().items, [&](const WishItem &item) { return item.id == gift.id; }));
        ASSERT_TRUE(onDisk(list.id));
        EXPECT_TRUE(std::ranges::any_of(onDisk(list.id)->items, [&](const WishItem &item) { return item.id == gift.id; }));
    }
}

// The same list opened again while its folder still refuses shows the gift; once the folder takes writes,
// the next save that works has the list tried again, and the bubble says all is saved only once it is.
TEST_F(StoreLeftUnsaved, AListLeftWithARefusedSaveIsTriedAgainOnceWritesWork)
{
    const WishList list = startOnTwo();
    QString why;
    std::shared_ptr<void> refusing = TestSupport::refusingDisks()[0].make(storage->folders().lists(), why);
    ASSERT_TRUE(refusing) << why.toStdString();
    const WishItem gift = leaveARefusedGift(false);
    const auto holdsGift = [&](const WishList &l) {
        return std::ranges::any_of(l.items, [&](const WishItem &item) { return item.id == gift.id; });
    };
    keeper->openList(list.id);
    settle();
    EXPECT_TRUE(holdsGift(store->list())) << "opened again as it was left";
    keeper->openList(other.id);
    settle();

    refusing.reset();
    const QString saidAgain = QStringLiteral("Ça y est, ta liste est de nouveau enregistrée 👍");
    store->setText(ListStore::ListText::title, QStringLiteral("B"));
    advance(int(ListKeeper::autosaveDelay.count()));
    storage->files().flush();
    QCoreApplication::sendPostedEvents(); // the other list written; the one left is tried again
    EXPECT_FALSE(toasts.contains(saidAgain)) << "said before the list left is on disk";
    settle();
    ASSERT_TRUE(onDisk(list.id));
    EXPECT_TRUE(holdsGift(*onDisk(list.id)));
    EXPECT_EQ(toasts.back(), saidAgain);
}

// Switching synchronisation off while the local folder refuses writes: no list can be carried back.
// Until the mend the switch went through and said it worked, and the lists left in the cloud folder were
// seen no more. Now it is undone: the lists stay where they are, so does the wish, and the person is told.
TEST_F(StoreTrouble, ASwitchOffThatCannotCarryTheListsIsUndoneAndTold)
{
    const QString cloudRoot = folder.filePath(QStringLiteral("Nextcloud"));
    QDir().mkpath(cloudRoot);
    const WishList list = startOnSample(cloudRoot);
    ASSERT_TRUE(storage->folders().isInCloud());
    const QString localLists = local() + QStringLiteral("/listes");
    QDir().mkpath(localLists);
    QString why;
    std::shared_ptr<void> refusing = TestSupport::refusingDisks()[0].make(localLists, why);
    ASSERT_TRUE(refusing) << why.toStdString();

    keeper->setICloudSync(false);
    settle();
    EXPECT_TRUE(storage->folders().isInCloud());
    EXPECT_TRUE(storage->cloud().syncWanted());
    EXPECT_TRUE(storage->cloud().syncMerged());
    EXPECT_EQ(toasts.value(toasts.size() - 1),
              QStringLiteral("Je n'ai pas pu ramener tes listes sur ce Mac : elles restent dans iCloud Drive 😟"));
    EXPECT_TRUE(journaled(QStringLiteral("synchro : 1 liste(s) non déplacée(s)")));
    EXPECT_EQ(store->list().id, list.id);
    EXPECT_TRUE(storage->files().peek(list.id));
}

// Switching synchronisation on while the cloud folder's lists refuse writes: a list made here meanwhile
// cannot be carried. The switch is undone; the person hears that the lists stay here, not that the cloud
// folder is missing, and the journal says why.
TEST_F(StoreTrouble, ASwitchOnThatCannotCarryTheListsSaysSo)
{
    const QString cloudRoot = folder.filePath(QStringLiteral("Nextcloud"));
    QDir().mkpath(cloudRoot);
    startOnSample(cloudRoot);
    const QString cloudLists = storage->folders().lists();
    keeper->setICloudSync(false);
    settle();
    ASSERT_FALSE(storage->folders().isInCloud());
    WishList made = sampleList();
    made.id = QUuid::createUuid();
    storage->files().save(made);
    settle();
    QString why;
    std::shared_ptr<void> refusing = TestSupport::refusingDisks()[0].make(cloudLists, why);
    ASSERT_TRUE(refusing) << why.toStdString();

    keeper->setICloudSync(true);
    settle();
    EXPECT_FALSE(storage->folders().isInCloud());
    EXPECT_FALSE(storage->cloud().syncWanted());
    EXPECT_EQ(toasts.value(toasts.size() - 1),
              QStringLiteral("Je n'ai pas pu emmener tes listes dans iCloud Drive : elles restent sur ce Mac 😟"));
    EXPECT_TRUE(journaled(QStringLiteral("synchro : 1 liste(s) non déplacée(s)")));
    EXPECT_TRUE(storage->files().peek(made.id));
}
