// What is put in safety when the disk refuses the saves, and what is set aside when a list cannot be
// read: never lost to a later session, offered back, its pictures kept, and told until read.
#include "StoreTroubleFixture.h"
#include "Model/ListShelves.h"

#include <QDirIterator>
#include <future>
#include <iostream>
#include <sys/stat.h>

namespace {

class StoreKept : public StoreTrouble {
protected:
    void addGift(const WishItem &gift)
    {
        store->commit(QStringLiteral("Ajouter un cadeau"), AnimationSpec::none(),
                      [&](WishList &list) { list.items.push_back(gift); });
    }

    void addSticker(const Sticker &sticker)
    {
        store->commit(QStringLiteral("Coller une gommette"), AnimationSpec::none(),
                      [&](WishList &list) { list.stickers.push_back(sticker); });
    }

    // The files of a folder and the folders below it whose names end in ".json".
    static QStringList jsonFiles(const QString &top)
    {
        QStringList found;
        QDirIterator it(top, {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    // The pieces of every list the files hold (read with room for several sheets).
    static QSet<QUuid> piecesIn(const QStringList &files)
    {
        QSet<QUuid> ids;
        for (const QString &path : files) {
            try {
                const WishList list = ListCoding::decodeKept(get(path));
                for (const WishItem &item : list.items)
                    ids.insert(item.id);
                for (const Sticker &sticker : list.stickers)
                    ids.insert(sticker.id);
            } catch (const ListCoding::DecodeError &) {
            }
        }
        return ids;
    }

    static QSet<QUuid> idsOf(const WishList &list)
    {
        QSet<QUuid> ids;
        for (const WishItem &item : list.items)
            ids.insert(item.id);
        for (const Sticker &sticker : list.stickers)
            ids.insert(sticker.id);
        return ids;
    }

    // The rescues in every place one may be written (each folder has places of its own).
    QStringList rescues() const
    {
        QStringList found;
        for (const QString &place : storage->kept().rescueFolders())
            found << jsonFiles(place);
        return found;
    }

    static WishItem newGift(const char *title)
    {
        WishItem gift = ModelSamples::gift("00000000-0000-4000-8000-000000000001", QString::fromUtf8(title));
        gift.id = QUuid::createUuid();
        gift.imageFile = ListCoding::uuidText(gift.id) + QStringLiteral(".png");
        return gift;
    }

    static Sticker newSticker()
    {
        Sticker sticker = ModelSamples::sticker("00000000-0000-4000-8000-0000000000A1");
        sticker.id = QUuid::createUuid();
        return sticker;
    }
};

const QString backAgain = QStringLiteral("La dernière fois, je n'ai pas pu enregistrer ta liste : je l'avais mise à l'abri, "
                                         "la revoilà 👍");

} // namespace

// Two sessions in a row whose saves the disk refuses: the second one starts with what the first put in
// safety, and its own rescue never replaces the first one's (until the mend, the second rescue wrote
// over the first, and a gift and three stickers ended in no file). Once the folder takes writes again,
// the list comes back by itself with every piece, and the files put in safety go.
TEST_F(StoreKept, TwoRefusedSessionsInARowKeepEveryPiece)
{
    for (const TestSupport::DiskTrouble &c : TestSupport::refusingDisks()) {
        SCOPED_TRACE(c.what);
        const WishList list = startOnSample();
        QString why;
        std::shared_ptr<void> trouble = c.make(storage->folders().lists(), why);
        if (!trouble) {
            std::cout << "skipped " << c.what << ": " << why.toStdString() << std::endl;
            continue;
        }
        QSet<QUuid> added;
        const WishItem gift = newGift("Vélo");
        addGift(gift);
        added << gift.id;
        edit(QStringLiteral("Un"));
        keeper->saveAtQuit();

        start(); // the next launch, its folder still refusing
        settle();
        EXPECT_TRUE(idsOf(store->list()).contains(gift.id)) << "the first session's gift is back on the sheet";
        for (int i = 0; i < 3; ++i) {
            const Sticker sticker = newSticker();
            addSticker(sticker);
            added << sticker.id;
        }
        edit(QStringLiteral("Deux"));
        keeper->saveAtQuit();
        EXPECT_TRUE(piecesIn(rescues()).contains(added)) << "every piece of both sessions is in a rescue";

        trouble.reset();
        start(); // the folder takes writes again
        settle();
        EXPECT_TRUE(idsOf(store->list()).contains(added));
        ASSERT_TRUE(onDisk(list.id));
        EXPECT_TRUE(idsOf(*onDisk(list.id)).contains(added));
        EXPECT_EQ(onDisk(list.id)->title, QStringLiteral("Deux"));
        settle();
        EXPECT_TRUE(rescues().isEmpty()) << rescues().join(", ").toStdString();
        settle(); // what the launch told
        settle();
        EXPECT_EQ(notices, QStringList{backAgain});
    }
}

// A list whose folder keeps refusing is put in safety at each end of a session, the last ones forced
// (the stop signal finding the GUI thread busy): the rescue folder holds one file for the list, with every
// piece of every session. Until the mend each end added a file, and all of them came back at the next
// launch.
TEST_F(StoreKept, ARescueTakesInTheListsEarlierRescues)
{
    const WishList list = startOnSample();
    QString why;
    std::shared_ptr<void> trouble = TestSupport::refusingDisks()[0].make(storage->folders().lists(), why);
    ASSERT_TRUE(trouble) << why.toStdString();
    QSet<QUuid> added;
    for (int session = 0; session < 3; ++session) {
        const WishItem gift = newGift("Vélo");
        addGift(gift);
        added << gift.id;
        edit(QStringLiteral("Session %1").arg(session));
        if (session == 0)
            keeper->saveAtQuit();
        else
            std::thread(keeper->lastWords()).join();
        start(); // the next launch, its folder still refusing
        settle();
    }
    EXPECT_EQ(rescues().size(), 1) << rescues().join(", ").toStdString();
    EXPECT_TRUE(piecesIn(rescues()).contains(added));
    EXPECT_TRUE(idsOf(store->list()).contains(added));
}

// The rescue at quit finds its folder full too: it is written in the next place that takes it, and
// comes back at the next launch; when no place takes it, the next launch says what could not be kept
// (until the mend only the journal knew).
TEST_F(StoreKept, ARescueThatFailsIsTriedElsewhereAndWhatCouldNotBeKeptIsTold)
{
    if (!TestSupport::hasPrivateMounts())
        GTEST_SKIP() << "no mount namespace of its own (not run as root)";
    ASSERT_GE(storage->kept().rescueFolders().size(), 2);
    struct Case {
        const char *what;
        qsizetype full; // the first places, full; -1: all
        QStringList said;
    };
    const Case cases[] = {
        {"its folder full", 1, {backAgain}},
        {"every place full", -1,
         {QStringLiteral("La dernière fois, je n'ai pas pu enregistrer ta liste, ni la mettre à l'abri : ses "
                         "derniers changements sont perdus 😢")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const WishList list = startOnSample();
        const QStringList places = storage->kept().rescueFolders();
        const qsizetype full = c.full < 0 ? places.size() : c.full;
        std::vector<std::unique_ptr<TestSupport::SmallDisk>> disks;
        for (qsizetype i = 0; i < full; ++i) {
            disks.push_back(std::make_unique<TestSupport::SmallDisk>(places[i], 64 * 1024));
            ASSERT_TRUE(disks.back()->made()) << disks.back()->why().toStdString();
            disks.back()->fill();
        }
        QString why;
        std::shared_ptr<void> trouble = TestSupport::refusingDisks()[0].make(storage->folders().lists(), why);
        ASSERT_TRUE(trouble) << why.toStdString();
        const WishItem gift = newGift("Vélo");
        addGift(gift);
        edit(QStringLiteral("Un"));
        keeper->saveAtQuit();
        trouble.reset();
        for (auto &disk : disks)
            disk->empty();

        start();
        settle();
        settle(); // what the launch told
        settle();
        EXPECT_EQ(notices, c.said) << notices.join(" | ").toStdString();
        EXPECT_EQ(idsOf(store->list()).contains(gift.id), full < places.size());
        disks.clear();
        start(); // told once
        settle(); // what the launch told
        settle();
        EXPECT_TRUE(notices.isEmpty());
    }
}

// An open list far larger than a list can be (a sparse file of gigabytes, here 64 MB) is set aside as far
// as the limits allow, by the writer: the window waits for no copy, and the bubble says where it is in the
// application once it is made. Until the mend the whole file was copied densely before the window showed.
TEST_F(StoreKept, SettingAHugeFileAsideCostsNoMoreThanTheLimits)
{
    freshFolder();
    const WishList other = sampleList();
    storage->files().save(other);
    const QUuid lost = QUuid::createUuid();
    storage->record().set(lost);
    storage->files().flush();
    const QString huge = listFile(lost);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(QByteArray("{\"title\": \"")) > 0);
        ASSERT_TRUE(file.resize(qint64(64) << 20));
    }
    QStringList copiesWhenShown;
    makeStore(true, false);
    QObject::connect(store.get(), &ListStore::listChanged, [&] {
        copiesWhenShown = QDir(local()).entryList({"liste-illisible-*.json"}, QDir::Files);
    });
    QObject::connect(store.get(), &ListStore::noticeChanged, [this](const std::optional<ListStore::Toast> &notice) {
        if (notice)
            notices.append(notice->text);
    });
    launchNow();
    EXPECT_EQ(store->list().id, other.id);
    EXPECT_TRUE(copiesWhenShown.isEmpty()) << "copied before the list showed";
    settle();

    const QStringList copies = QDir(local()).entryList({"liste-illisible-*.json"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    const QString copy = local() + "/" + copies[0];
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &info), 0);
    EXPECT_LE(info.st_size, ListCoding::Limits::fileBytes);
    EXPECT_LE(qint64(info.st_blocks) * 512, ListCoding::Limits::fileBytes + 64 * 1024);
    EXPECT_TRUE(get(copy).startsWith("{\"title\": \""));
    EXPECT_EQ(QFileInfo(huge).size(), qint64(64) << 20) << "the file itself stays";
    EXPECT_EQ(notices, QStringList{QStringLiteral("Ta liste est trop grande pour ta feuille, je n'arrive pas à la lire 😟 "
                                                  "J'en ai gardé une copie dans « Mes listes », sous « À reprendre ».")});
}

// A version from elsewhere that does not read, while the list on the sheet is whole: another machine's
// damaged or over-limit version of the open list arriving, a sync's conflict copy over the limits, or
// another copy's damaged version the writer finds before writing the sheet's list. Each is told as what
// it is (until the mend the bubble said "Ta liste est abîmée" and named the copy's path), and set aside
// where that machine sees it too (beside the synced lists, under a name no reader of lists takes); the
// sheet's list goes back into its file. Until an earlier mend the copy went into this machine's own folder
// only, without a word.
TEST_F(StoreKept, AVersionFromElsewhereThatDoesNotReadIsToldAsSuch)
{
    const QString keptWhere = QStringLiteral("dans « Mes listes », sous « À reprendre ».");
    const QString damagedHere = QStringLiteral("Une version de ta liste venue d'un autre ordinateur est abîmée, je n'arrive "
                                               "pas à la lire 😟 Ta liste sur la feuille n'a rien. J'en ai gardé une copie ") +
                                keptWhere;
    const QString tooLargeHere = QStringLiteral("Une version de ta liste venue d'un autre ordinateur est trop grande pour "
                                                "ta feuille 😟 Ta liste sur la feuille n'a rien. Je l'ai mise de côté : tu "
                                                "peux la reprendre ") +
                                 keptWhere;
    const QString tooLargeOther = QStringLiteral("Une version d'une de tes listes venue d'un autre ordinateur est trop "
                                                 "grande pour ta feuille 😟 Tes listes n'ont rien. Je l'ai mise de côté : "
                                                 "tu peux la reprendre ") +
                                  keptWhere;
    const QByteArray garbage = "{ pas fini";
    const QByteArray tooMany = ListCoding::encode(withGifts(ListCoding::Limits::gifts + 1));
    const WishList other = [] {
        WishList list = WishList::makeNew();
        list.title = QStringLiteral("L'autre");
        return list;
    }();
    enum class How { arrives, conflictCopy, foundByTheWriter };
    struct Case {
        const char *what;
        How how;
        QByteArray bytes;
        QString said;
        bool ofTheOther = false; // a version of a list not on the sheet
    };
    const Case cases[] = {
        {"garbage arriving", How::arrives, garbage, damagedHere},
        {"too many gifts arriving", How::arrives, tooMany, tooLargeHere},
        {"a conflict copy with too many gifts", How::conflictCopy, tooMany, tooLargeHere},
        {"a conflict copy of another list", How::conflictCopy, tooMany, tooLargeOther, true},
        {"garbage found by the writer", How::foundByTheWriter, garbage, damagedHere},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString cloudRoot = folder.filePath(QStringLiteral("nuage-%1").arg(starts + 1));
        QDir().mkpath(cloudRoot);
        const WishList list = startOnSample(cloudRoot);
        ASSERT_TRUE(storage->folders().isInCloud());
        storage->files().save(other);
        settle();
        const QUuid of = c.ofTheOther ? other.id : list.id;
        switch (c.how) { // from the other machine
        case How::arrives:
            put(listFile(of), c.bytes);
            keeper->syncFromDisk();
            break;
        case How::conflictCopy:
            put(storage->folders().lists() + "/" + ListCoding::uuidText(of) + " (conflit).json", c.bytes);
            keeper->syncFromDisk();
            break;
        case How::foundByTheWriter:
            put(listFile(of), c.bytes);
            edit(QStringLiteral("Écrit ici"));
            break;
        }
        settle();

        const QStringList synced = QDir(storage->folders().working()).entryList({"liste-illisible-*.json"}, QDir::Files);
        ASSERT_EQ(synced.size(), 1);
        EXPECT_TRUE(get(storage->folders().working() + "/" + synced[0]) == c.bytes);
        const QStringList here = QDir(local()).entryList({"liste-illisible-*.json"}, QDir::Files);
        ASSERT_EQ(here.size(), 1);
        EXPECT_TRUE(get(local() + "/" + here[0]) == c.bytes);
        ASSERT_EQ(notices.size(), 1) << notices.join(" | ").toStdString();
        EXPECT_EQ(notices[0].toStdString(), c.said.toStdString());
        ASSERT_TRUE(onDisk(list.id));
        EXPECT_EQ(*onDisk(list.id), store->list());
        EXPECT_EQ(onDisk(other.id).value_or(WishList{}).title, other.title);
        EXPECT_EQ(ListShelves::summaries(storage->files()).size(), 2u) << "the copies are not lists";
        // The open list's file is written over by the sheet's list, never taken away first (another
        // machine would see its open list removed).
        const std::lock_guard guard(journalLock);
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [](const QString &line) { return line.startsWith(QStringLiteral("liste illisible enlevée")); }),
                  0);
    }
}

// Another machine's version of the open list holding more than a file may (here 121 gifts) is set aside
// and offered back in the library; its pictures are kept by the sweep while it is there (until the mend
// they were counted unused once the sheet's list was written over it). Taken back, every gift of it and
// of the sheet is in the lists again, in as many lists as the limits need, and the copy goes.
TEST_F(StoreKept, ASetAsideListIsOfferedBackAndKeepsItsPictures)
{
    const WishList list = startOnSample();
    WishList big = withGifts(ListCoding::Limits::gifts + 1);
    big.id = list.id;
    big.title = QStringLiteral("La grande");
    for (WishItem &item : big.items) {
        item.imageFile = ListCoding::uuidText(item.id) + QStringLiteral(".png");
        put(storage->folders().images() + "/" + item.imageFile, "png");
    }
    put(listFile(list.id), ListCoding::encode(big)); // from the other machine
    keeper->syncFromDisk();
    settle();

    const std::vector<ListShelves::Kept> kept = ListShelves::keptAside(storage->kept());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].summary.title, big.title);
    EXPECT_EQ(kept[0].summary.giftCount, int(big.items.size()));
    EXPECT_FALSE(kept[0].rescued);

    storage->sweep().collectGarbage({});
    settle();
    const QByteArray unused = get(local() + "/decoupages-inutilises.json");
    ASSERT_FALSE(unused.isEmpty()) << "the sweep ran";
    for (const WishItem &item : big.items)
        ASSERT_FALSE(unused.contains(item.imageFile.toUtf8())) << item.imageFile.toStdString();

    keeper->takeBack(kept[0].file);
    settle();
    EXPECT_EQ(store->list().id, list.id);
    EXPECT_EQ(store->list().items.size(), ListCoding::Limits::gifts);
    QSet<QUuid> inLists;
    qsizetype pieces = 0;
    for (const ListShelves::Summary &summary : ListShelves::summaries(storage->files())) {
        const std::optional<WishList> saved = storage->files().peek(summary.id);
        ASSERT_TRUE(saved);
        inLists += idsOf(*saved);
        pieces += qsizetype(saved->items.size() + saved->stickers.size());
    }
    EXPECT_TRUE(inLists.contains(idsOf(big) + idsOf(list)));
    EXPECT_EQ(pieces, inLists.size()) << "each piece in one list";
    EXPECT_EQ(ListShelves::summaries(storage->files()).size(), 2u) << "the list and what followed it";
    EXPECT_TRUE(ListShelves::keptAside(storage->kept()).empty());
}

// What is unsaved when the stop signal's grace ends with the GUI thread stuck is put in safety from
// another thread, from the sheet's latest list; nothing is put there when the file already holds it.
TEST_F(StoreKept, TheLatestListIsRescuedFromAnotherThreadUnlessWritten)
{
    const WishList list = startOnSample();
    const std::function<void()> words = keeper->lastWords();
    const auto lastWords = [&] { std::thread(words).join(); };
    lastWords();
    EXPECT_TRUE(rescues().isEmpty()) << "written already";

    const WishItem gift = newGift("Vélo");
    addGift(gift); // within the autosave's wait
    lastWords();
    ASSERT_EQ(rescues().size(), 1);
    EXPECT_TRUE(piecesIn(rescues()).contains(gift.id));
}
