#include "Platform/FolderWatcher.h"
#include "ListStoreFixture.h"
#include "StorageProbe.h"
#include "SyncFixture.h"

#include <QRegularExpression>

namespace {

using CloudSwitch = SyncFixture;

const QString wantedKey = QStringLiteral("synchroICloud");
const QString mergedKey = QStringLiteral("synchroICloudFusionnee");
const QString adopted = QStringLiteral("synchro : iCloud Drive");
const QString switchedOff = QStringLiteral("synchro : désactivée");

} // namespace

TEST_F(CloudSwitch, ScratchModeNeverUsesTheCloud)
{
    put(a.lists(), listWith("brouillon"), 1000);
    auto storage = start(a, true);
    EXPECT_FALSE(storage->folders().isInCloud());
    EXPECT_FALSE(useICloud(*storage, true));
    EXPECT_FALSE(useICloud(*storage, false));
    EXPECT_FALSE(storage->folders().isInCloud());
    EXPECT_EQ(storage->folders().working(), a.local());
    EXPECT_FALSE(a.setting(wantedKey));
    EXPECT_FALSE(a.setting(mergedKey));
    EXPECT_FALSE(QFileInfo::exists(cloud()));
    EXPECT_TRUE(a.journal.isEmpty());
}

TEST_F(CloudSwitch, WithoutARootNothingChanges)
{
    QDir(cloudRoot()).removeRecursively();
    for (const std::optional<bool> stored : {std::optional<bool>(), std::optional<bool>(false)}) {
        SCOPED_TRACE(stored ? "stored false" : "absent");
        Machine m{root.path() + (stored ? "/mac-faux" : "/mac-vide"), {}};
        if (stored)
            m.setSetting(wantedKey, *stored);
        auto storage = start(m);
        EXPECT_FALSE(storage->cloud().hasICloudDrive());
        EXPECT_FALSE(storage->folders().isInCloud());
        EXPECT_FALSE(useICloud(*storage, true));
        EXPECT_FALSE(storage->folders().isInCloud());
        EXPECT_EQ(m.setting(wantedKey), stored ? std::optional<QString>("false") : std::nullopt);
        EXPECT_TRUE(m.journal.isEmpty());
    }
    write(cloudRoot(), "un fichier, pas un dossier");
    EXPECT_FALSE(start(a)->cloud().hasICloudDrive());
}

TEST_F(CloudSwitch, AnUnusableCloudFolderIsJournaled)
{
    write(cloud(), "un fichier à la place du dossier");
    auto storage = start(a);
    EXPECT_FALSE(storage->folders().isInCloud());
    EXPECT_EQ(storage->folders().working(), a.local());
    ASSERT_EQ(a.journal.size(), 1);
    EXPECT_TRUE(a.journal[0].startsWith("synchro : iCloud Drive inaccessible ("))
        << a.journal[0].toStdString();
    EXPECT_TRUE(a.journal[0].endsWith(")"));
    EXPECT_FALSE(useICloud(*storage, true));
    EXPECT_EQ(a.journal.size(), 2);
    EXPECT_FALSE(a.setting(wantedKey));
    EXPECT_FALSE(a.setting(mergedKey));
}

TEST_F(CloudSwitch, OnOnAgainOffOffAgain)
{
    a.setSetting(wantedKey, false); // so that the launch stays local
    const WishList kept = listWith("gardée", {gift("P.png")});
    const QString local = put(a.lists(), kept, 1000);
    write(a.images() + "/P.png", png());
    setTime(a.images() + "/P.png", 1100);
    write(a.lists() + "/.cachee.json", "{}");
    write(a.images() + "/.cache", "x");
    auto storage = start(a);
    ASSERT_FALSE(storage->folders().isInCloud());
    int calls = 0;
    storage->changes().setOnChange([&] { ++calls; });
    ASSERT_TRUE(storage->files().load(kept.id)); // its bytes now count as written
    FolderWatcher *localWatcher = StorageProbe::watcher(*storage);

    // On: the local files are copied with their dates; the records come from the cloud folder.
    EXPECT_TRUE(useICloud(*storage, true));
    EXPECT_TRUE(storage->folders().isInCloud());
    EXPECT_EQ(storage->folders().working(), cloud());
    EXPECT_EQ(a.setting(wantedKey), "true");
    EXPECT_EQ(a.setting(mergedKey), "true");
    EXPECT_EQ(a.journal, QStringList{adopted});
    EXPECT_EQ(tree(cloud()),
              (QStringList{"Découpages", "Découpages/P.png", "listes", "listes/" + text(kept.id) + ".json"}));
    EXPECT_EQ(seconds(cloudLists() + '/' + text(kept.id) + ".json"), 1000);
    EXPECT_EQ(seconds(cloudImages() + "/P.png"), 1100);
    EXPECT_EQ(StorageProbe::knownDates(*storage).size(), 1u);
    EXPECT_EQ(StorageProbe::knownImageCount(*storage), 1);
    EXPECT_FALSE(localWatcher->isRunning());
    ASSERT_TRUE(StorageProbe::watcher(*storage));
    EXPECT_EQ(StorageProbe::watcher(*storage)->folder(), cloud());
    // Nothing counts as written after a switch: the same bytes are written again.
    storage->files().save(kept);
    storage->files().flush();
    EXPECT_NE(seconds(cloudLists() + '/' + text(kept.id) + ".json"), 1000);
    EXPECT_EQ(seconds(local), 1000);

    // On again: nothing happens.
    FolderWatcher *cloudWatcher = StorageProbe::watcher(*storage);
    put(a.lists(), listWith("plus tard"), 5000);
    EXPECT_TRUE(useICloud(*storage, true));
    EXPECT_EQ(StorageProbe::watcher(*storage), cloudWatcher);
    EXPECT_EQ(a.journal.size(), 1);
    EXPECT_EQ(QDir(cloudLists()).entryList(QDir::Files).size(), 1);

    // Another machine adds a list and a picture and rewrites the kept one.
    const WishList other = listWith("d'ailleurs");
    put(cloudLists(), other, 2000);
    WishList newer = kept;
    newer.title = "changée ailleurs";
    put(cloudLists(), newer, 3000);
    write(cloudImages() + "/Q.png", png());

    // Off: the cloud's newer files come home; the cloud folder is left as it is.
    const QStringList cloudBefore = tree(cloud());
    EXPECT_TRUE(useICloud(*storage, false));
    EXPECT_FALSE(storage->folders().isInCloud());
    EXPECT_EQ(storage->folders().working(), a.local());
    EXPECT_EQ(a.setting(wantedKey), "false");
    EXPECT_EQ(a.setting(mergedKey), "false");
    EXPECT_EQ(a.journal, (QStringList{adopted, switchedOff}));
    EXPECT_EQ(ListCoding::decode(read(local)), newer);
    EXPECT_EQ(seconds(local), 3000);
    EXPECT_EQ(seconds(a.lists() + '/' + text(other.id) + ".json"), 2000);
    EXPECT_TRUE(isFile(a.images() + "/Q.png"));
    EXPECT_EQ(tree(cloud()), cloudBefore);
    EXPECT_EQ(StorageProbe::knownDates(*storage).size(), 3u);
    EXPECT_EQ(StorageProbe::watcher(*storage)->folder(), a.local());
    EXPECT_FALSE(cloudWatcher->isRunning());

    // Off again: only the wish is written.
    FolderWatcher *homeWatcher = StorageProbe::watcher(*storage);
    EXPECT_TRUE(useICloud(*storage, false));
    EXPECT_EQ(StorageProbe::watcher(*storage), homeWatcher);
    EXPECT_EQ(a.journal.size(), 2);

    // On once more: the local files are copied back, newer winning.
    WishList edited = newer;
    edited.title = "changée ici";
    put(a.lists(), edited, 4000);
    EXPECT_TRUE(useICloud(*storage, true));
    EXPECT_EQ(ListCoding::decode(read(cloudLists() + '/' + text(kept.id) + ".json")), edited);
    EXPECT_EQ(a.setting(mergedKey), "true");
    EXPECT_EQ(a.journal, (QStringList{adopted, switchedOff, adopted}));
    EXPECT_EQ(calls, 0); // no event loop ran
}

TEST_F(CloudSwitch, SwitchingOffWhileLocalOnlyWritesTheWish)
{
    QDir(cloudRoot()).removeRecursively();
    auto storage = start(a);
    storage->changes().setOnChange([] {});
    FolderWatcher *watcher = StorageProbe::watcher(*storage);
    EXPECT_TRUE(useICloud(*storage, false));
    EXPECT_EQ(a.setting(wantedKey), "false");
    EXPECT_FALSE(a.setting(mergedKey));
    EXPECT_EQ(StorageProbe::watcher(*storage), watcher);
    EXPECT_TRUE(a.journal.isEmpty());
}

TEST_F(CloudSwitch, TwoMachinesAdoptAtLaunchNewerWinning)
{
    const WishList shared = listWith("commune");
    put(a.lists(), shared, 1000);
    write(a.images() + "/A.png", png());
    auto first = start(a);
    EXPECT_TRUE(first->folders().isInCloud());
    EXPECT_EQ(first->folders().working(), cloud());
    EXPECT_EQ(a.journal, QStringList{adopted});
    EXPECT_EQ(a.setting(mergedKey), "true");
    EXPECT_FALSE(a.setting(wantedKey)); // written only by a switch
    EXPECT_EQ(first->files().count(), 1);
    EXPECT_EQ(StorageProbe::knownImageCount(*first), 1);
    EXPECT_EQ(first->changes().changesSinceLastLook(), ChangeScan::Changes{});

    // The second machine brings an older copy of the shared list and a newer list of its own.
    WishList olderHere = shared;
    olderHere.title = "ancienne";
    put(b.lists(), olderHere, 500);
    const WishList own = listWith("à moi");
    put(b.lists(), own, 2000);
    auto second = start(b);
    EXPECT_TRUE(second->folders().isInCloud());
    EXPECT_EQ(b.journal, QStringList{adopted});
    EXPECT_EQ(second->files().load(shared.id), shared);
    EXPECT_EQ(seconds(cloudLists() + '/' + text(own.id) + ".json"), 2000);
    EXPECT_EQ(second->files().count(), 2);

    // The first machine sees the second's list as a change.
    const ChangeScan::Changes changes = first->changes().changesSinceLastLook();
    EXPECT_EQ(changes.changed, QSet<QUuid>{own.id});

    // Once merged, a relaunch copies nothing more (but for the open list, below).
    put(a.lists(), listWith("faite hors ligne"), 3000);
    second.reset();
    auto again = start(a);
    EXPECT_TRUE(again->folders().isInCloud());
    EXPECT_EQ(again->files().count(), 2);
}

// A picture is never changed once written: one the cloud folder holds under the same name is the same
// picture, whatever its date; only what it lacks is copied (a link in its place is replaced).
TEST_F(CloudSwitch, OnlyMissingRegularVisiblePicturesAreCopied)
{
    const QString secret = root.path() + "/id_ed25519";
    write(secret, "clé privée");
    struct Case {
        QString name;
        std::function<void(const QString &source, const QString &target)> setUp;
        bool copied;
    };
    const auto file = [](qint64 s, const QByteArray &bytes = "source") {
        return [=](const QString &path) {
            write(path, bytes);
            setTime(path, s);
        };
    };
    const std::vector<Case> cases = {
        {"absente.png", [&](const QString &s, const QString &) { file(1000)(s); }, true},
        {"plus-recente.png",
         [&](const QString &s, const QString &t) {
             file(2000)(s);
             file(1000, "cible")(t);
         },
         false},
        {"une-nanoseconde.png",
         [&](const QString &s, const QString &t) {
             write(s, "source");
             setTime(s, 1000, 1);
             file(1000, "cible")(t);
         },
         false},
        {"meme-date.png",
         [&](const QString &s, const QString &t) {
             file(1000)(s);
             file(1000, "cible")(t);
         },
         false},
        {"plus-ancienne.png",
         [&](const QString &s, const QString &t) {
             file(500)(s);
             file(1000, "cible")(t);
         },
         false},
        {".cachee.png", [&](const QString &s, const QString &) { file(1000)(s); }, false},
        {"lien.png", [&](const QString &s, const QString &) { ASSERT_TRUE(QFile::link(secret, s)); }, false},
        {"dossier.png", [&](const QString &s, const QString &) { QDir().mkpath(s + "/dedans"); }, false},
        {"cible-lien.png",
         [&](const QString &s, const QString &t) {
             file(2000)(s);
             ASSERT_TRUE(QFile::link(secret, t));
             setTime(t, 1000);
         },
         true},
    };
    QDir().mkpath(a.images());
    QDir().mkpath(cloudImages());
    for (const Case &c : cases)
        c.setUp(a.images() + '/' + c.name, cloudImages() + '/' + c.name);

    auto storage = start(a);
    ASSERT_TRUE(storage->folders().isInCloud());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString target = cloudImages() + '/' + c.name;
        if (c.copied) {
            EXPECT_TRUE(isFile(target));
            EXPECT_EQ(read(target), "source");
            EXPECT_EQ(FileSystem::modificationTime(target),
                      FileSystem::modificationTime(a.images() + '/' + c.name));
        } else {
            EXPECT_NE(read(target), "source");
            EXPECT_NE(read(target), "clé privée");
        }
    }
    EXPECT_EQ(read(secret), "clé privée");
    EXPECT_EQ(tree(cloudImages()).filter(QRegularExpression("^\\.")), QStringList{}); // no temporaries
}

TEST_F(CloudSwitch, SettingsWrittenAsTextByAnotherRunAreRead)
{
    struct Case {
        QVariant wanted, merged; // invalid: absent
        bool adopts, copies;
    };
    const std::vector<Case> cases = {
        {{}, {}, true, true},
        {QStringLiteral("false"), {}, false, false},
        {false, {}, false, false},
        {QStringLiteral("true"), QStringLiteral("true"), true, false},
        {QStringLiteral("peut-être"), QStringLiteral("1"), true, true}, // unknown texts take the defaults
        {QStringLiteral("FALSE"), QStringLiteral("false"), true, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        Machine m{root.path() + "/mac-" + QString::number(i), {}};
        QDir(cloud()).removeRecursively();
        if (c.wanted.isValid())
            m.setSetting(wantedKey, c.wanted);
        if (c.merged.isValid())
            m.setSetting(mergedKey, c.merged);
        const WishList list = listWith("liste");
        put(m.lists(), list, 1000);
        auto storage = start(m);
        EXPECT_EQ(storage->cloud().syncWanted(), c.adopts);
        EXPECT_EQ(storage->folders().isInCloud(), c.adopts);
        EXPECT_EQ(isFile(cloudLists() + '/' + text(list.id) + ".json"), c.copies);
    }
}

// ---- The open list never vanishes on adoption -------------------------------------------------------

class CloudOpenList : public SyncFixture {
protected:
    WishList open = listWith("faite hors ligne", {gift("P.png"), gift("../../secret.png")});
    WishList other = listWith("autre");

    // A machine that merged long ago, then ran while the cloud root was away and made two lists.
    void SetUp() override
    {
        SyncFixture::SetUp();
        start(a); // adopts and merges
        ASSERT_EQ(a.setting(mergedKey), "true");
        const QString away = root.path() + "/ailleurs";
        ASSERT_TRUE(QDir().rename(cloudRoot(), away));
        {
            auto offline = start(a);
            ASSERT_FALSE(offline->folders().isInCloud());
            offline->saveImage(png(), "png");
            write(a.images() + "/P.png", png());
            offline->files().save(other);
            offline->record().set(open.id);
            offline->files().save(open);
        }
        ASSERT_TRUE(QDir().rename(away, cloudRoot()));
        a.journal.clear();
    }

    void expectOpenListCopiedAlone()
    {
        EXPECT_TRUE(isFile(cloudLists() + '/' + text(open.id) + ".json"));
        EXPECT_EQ(FileSystem::modificationTime(cloudLists() + '/' + text(open.id) + ".json"),
                  FileSystem::modificationTime(a.lists() + '/' + text(open.id) + ".json"));
        EXPECT_FALSE(QFileInfo::exists(cloudLists() + '/' + text(other.id) + ".json"));
        EXPECT_EQ(tree(cloudImages()), QStringList{"P.png"});
        EXPECT_EQ(a.journal, QStringList{adopted});
    }
};

TEST_F(CloudOpenList, AtLaunch)
{
    auto storage = start(a);
    ASSERT_TRUE(storage->folders().isInCloud());
    expectOpenListCopiedAlone();
    EXPECT_EQ(openedAtLaunch(*storage), open);
}

TEST_F(CloudOpenList, WhenSwitchingOn)
{
    a.setSetting(wantedKey, false);
    auto storage = start(a);
    ASSERT_FALSE(storage->folders().isInCloud());
    EXPECT_TRUE(useICloud(*storage, true));
    expectOpenListCopiedAlone();
    EXPECT_EQ(openedAtLaunch(*storage), open);
}

TEST_F(CloudOpenList, AVersionInTheCloudIsKept)
{
    WishList there = open;
    there.title = "déjà là";
    put(cloudLists(), there, 1000);
    auto storage = start(a);
    EXPECT_EQ(openedAtLaunch(*storage), there);
}
