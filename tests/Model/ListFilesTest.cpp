// List files, removals and the open-list record are written by the list files' writer thread. These
// tests hold that thread as a slow disk would: what was asked must be what every read gives at once,
// the latest ask for a list must be what lands, the change scan must not take this copy's own writes
// for changes made elsewhere, and a version another copy wrote meanwhile must be merged, never
// overwritten.
#include "StorageFixture.h"
#include "Model/ListShelves.h"
#include "StorageProbe.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

using ListFilesWriter = StorageFixture;
using Gate = StorageProbe::WriterGate;

QStringList titles(const std::vector<ListShelves::Summary> &summaries)
{
    QStringList result;
    for (const ListShelves::Summary &summary : summaries)
        result.append(summary.title);
    return result;
}

} // namespace

TEST_F(ListFilesWriter, WhatIsStillToWriteIsWhatEveryReadGives)
{
    auto storage = make();
    WishList kept = listWith("gardée", {gift("A.png")});
    const WishList dropped = listWith("jetée");
    storage->files().save(kept);
    storage->files().save(dropped);
    storage->record().set(dropped.id);
    storage->files().flush();
    const QByteArray keptBefore = read(lists() + '/' + text(kept.id) + ".json");
    const QByteArray recordBefore = read(local() + "/etat.json");

    Gate gate(*storage);
    kept.title = "gardée, changée";
    kept.items.push_back(gift("B.png", {100, 100}));
    const WishList added = listWith("nouvelle");
    storage->files().save(kept);
    storage->files().remove(dropped.id);
    storage->files().save(added);
    storage->record().set(added.id);

    // Nothing is on disk yet...
    EXPECT_EQ(read(lists() + '/' + text(kept.id) + ".json"), keptBefore);
    EXPECT_TRUE(isFile(lists() + '/' + text(dropped.id) + ".json"));
    EXPECT_FALSE(isFile(lists() + '/' + text(added.id) + ".json"));
    EXPECT_EQ(read(local() + "/etat.json"), recordBefore);
    // ...and every read already tells what was asked.
    EXPECT_EQ(storage->files().load(kept.id), kept);
    EXPECT_EQ(storage->files().load(dropped.id), std::nullopt);
    EXPECT_EQ(storage->files().load(added.id), added);
    EXPECT_FALSE(storage->files().exists(dropped.id));
    EXPECT_TRUE(storage->files().exists(added.id));
    EXPECT_EQ(storage->files().count(), 2);
    EXPECT_EQ(storage->record().current(), added.id);
    const std::vector<ListShelves::Summary> summaries = ListShelves::summaries(storage->files());
    EXPECT_EQ(titles(summaries).size(), 2);
    EXPECT_TRUE(titles(summaries).contains("gardée, changée"));
    EXPECT_TRUE(titles(summaries).contains("nouvelle"));
    const auto keptSummary = std::find_if(summaries.begin(), summaries.end(),
                                          [&](const ListShelves::Summary &s) { return s.id == kept.id; });
    ASSERT_NE(keptSummary, summaries.end());
    EXPECT_EQ(keptSummary->giftCount, 2);
    EXPECT_EQ(keptSummary->previewImage, QStringLiteral("B.png"));

    gate.release();
    storage->files().flush();
    EXPECT_EQ(ListCoding::decode(read(lists() + '/' + text(kept.id) + ".json")), kept);
    EXPECT_FALSE(isFile(lists() + '/' + text(dropped.id) + ".json"));
    EXPECT_EQ(ListCoding::decode(read(lists() + '/' + text(added.id) + ".json")), added);
    EXPECT_EQ(make()->record().current(), added.id);
    EXPECT_TRUE(journal().isEmpty()) << journal().join('\n').toStdString();
}

// Asks for one list made while the writer is held: the last one is what the file holds.
TEST_F(ListFilesWriter, TheLatestAskForAListIsWhatLands)
{
    enum class Ask { saveFirst, saveSecond, remove };
    struct Case {
        const char *label;
        std::vector<Ask> asks;
        std::optional<QString> title; // the file's at the end; none: no file
    };
    const Case cases[] = {
        {"two saves", {Ask::saveFirst, Ask::saveSecond}, QStringLiteral("seconde")},
        {"a save, then a removal", {Ask::saveFirst, Ask::remove}, std::nullopt},
        {"a removal, then a save", {Ask::remove, Ask::saveSecond}, QStringLiteral("seconde")},
        {"back to what is on disk", {Ask::saveSecond, Ask::saveFirst}, QStringLiteral("première")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto storage = make();
        WishList first = listWith("première");
        WishList second = first;
        second.title = "seconde";
        storage->files().save(first);
        storage->files().flush();
        {
            Gate gate(*storage);
            for (const Ask ask : c.asks) {
                if (ask == Ask::remove)
                    storage->files().remove(first.id);
                else
                    storage->files().save(ask == Ask::saveFirst ? first : second);
            }
            EXPECT_EQ(storage->files().load(first.id) ? std::optional<QString>(storage->files().load(first.id)->title) : std::nullopt,
                      c.title);
        }
        storage->files().flush();
        const QString path = lists() + '/' + text(first.id) + ".json";
        EXPECT_EQ(isFile(path) ? std::optional<QString>(ListCoding::decode(read(path)).title) : std::nullopt, c.title);
    }
}

// Another machine's write lands while ours waits: the writer merges it into ours instead of writing
// over it, and the look after the write reports the list changed, so that the sheet takes the merge in.
TEST_F(ListFilesWriter, AnotherMachinesWriteLandingWhileOursWaitsIsMergedIn)
{
    auto storage = make();
    WishList list = listWith("ici", {gift("A.png")});
    storage->files().save(list);
    storage->files().flush();
    ASSERT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});
    QCoreApplication::processEvents(); // the first write's outcome
    std::vector<ListFiles::Outcome> outcomes;
    storage->files().setOnOutcome([&](const ListFiles::Outcome &outcome) { outcomes.push_back(outcome); });

    Gate gate(*storage);
    WishList mine = list;
    mine.title = "ici, changée";
    mine.items.push_back(gift("ICI.png", {120, 200}));
    storage->files().save(mine);
    WishList theirs = list;
    theirs.title = "ailleurs";
    theirs.message = "écrit ailleurs";
    theirs.items.push_back(gift("LA-BAS.png", {400, 500}));
    write(lists() + '/' + text(list.id) + ".json", ListCoding::encode(theirs));
    setTime(lists() + '/' + text(list.id) + ".json", 1700000000);
    EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{}); // ours is still to write

    gate.release();
    storage->files().flush();
    WishList merged = mine; // the title changed on both sides: ours
    merged.message = theirs.message;
    merged.items = {list.items[0], theirs.items[1], mine.items[1]};
    EXPECT_EQ(ListCoding::decode(read(lists() + '/' + text(list.id) + ".json")), merged);
    EXPECT_EQ(storage->changes().changesSinceLastLook().changed, QSet<QUuid>{list.id});
    EXPECT_EQ(storage->files().load(list.id), merged);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes.front().kind, ListFiles::Outcome::Kind::merged);
}

// What the writer finds in the file decides what it writes: the version it last wrote is replaced, another
// copy's version is merged in (from the version last written), a damaged file is set aside and replaced,
// a file gone is made again, and the very bytes asked are left as they are.
TEST_F(ListFilesWriter, TheFileIsReplacedOnlyWhenItHoldsTheVersionLastWritten)
{
    using Kind = ListFiles::Outcome::Kind;
    const WishList base = listWith("liste", {gift("A.png")});
    WishList mine = base;
    mine.items.push_back(gift("ICI.png", {120, 200}));
    WishList theirs = base;
    theirs.items.push_back(gift("LA-BAS.png", {400, 500}));
    WishList both = mine;
    both.items = {base.items[0], theirs.items[1], mine.items[1]};
    struct Case {
        const char *label;
        std::optional<QByteArray> found; // none: no file
        WishList written;
        Kind kind;
    };
    const Case cases[] = {
        {"the version last written", ListCoding::encode(base), mine, Kind::written},
        {"another copy's version", ListCoding::encode(theirs), both, Kind::merged},
        {"a damaged file", QByteArray("{ abîmé"), mine, Kind::written},
        {"no file", std::nullopt, mine, Kind::written},
        {"the bytes asked", ListCoding::encode(mine), mine, Kind::unchanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QDir(local()).removeRecursively();
        auto storage = make();
        std::vector<ListFiles::Outcome> outcomes;
        storage->files().setOnOutcome([&](const ListFiles::Outcome &outcome) { outcomes.push_back(outcome); });
        storage->files().save(base);
        storage->files().flush();
        const QString path = lists() + '/' + text(base.id) + ".json";
        QFile::remove(path);
        if (c.found)
            write(path, *c.found);
        storage->files().save(mine);
        storage->files().flush();
        EXPECT_EQ(ListCoding::decode(read(path)), c.written);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return outcomes.size() == 2; }));
        EXPECT_EQ(outcomes.back().kind, c.kind);
        EXPECT_EQ(tree(local()).filter("liste-illisible-").size(), c.found == QByteArray("{ abîmé") ? 1 : 0);
    }
}

// A sync client's conflict copy of a list still to write is united with what was asked at once; the
// copy goes once the union is on disk.
TEST_F(ListFilesWriter, AConflictCopyOfAListStillToWriteIsUnitedWithWhatWasAsked)
{
    auto storage = make();
    WishList list = listWith("liste", {gift("A.png")});
    storage->files().save(list);
    storage->files().flush();
    ASSERT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});

    Gate gate(*storage);
    list.items.push_back(gift("ICI.png", {120, 200}));
    storage->files().save(list);
    WishList copy = listWith("liste", {gift("LA-BAS.png", {400, 500})});
    copy.id = list.id;
    const QString copyPath = lists() + '/' + text(list.id) + " 2.json";
    write(copyPath, ListCoding::encode(copy));
    EXPECT_EQ(storage->changes().changesSinceLastLook().changed, QSet<QUuid>{list.id});
    EXPECT_TRUE(isFile(copyPath));
    const auto pictures = [](const std::optional<WishList> &l) {
        QStringList names;
        for (const WishItem &item : l.value_or(WishList{}).items)
            names.append(item.imageFile);
        names.sort();
        return names;
    };
    EXPECT_EQ(pictures(storage->files().load(list.id)), (QStringList{"A.png", "ICI.png", "LA-BAS.png"}));

    gate.release();
    storage->files().flush();
    EXPECT_FALSE(isFile(copyPath));
    EXPECT_EQ(pictures(ListCoding::decode(read(lists() + '/' + text(list.id) + ".json"))),
              (QStringList{"A.png", "ICI.png", "LA-BAS.png"}));
    EXPECT_EQ(storage->changes().changesSinceLastLook(), ChangeScan::Changes{});
}

// The sweep runs behind the writes asked before it: a picture the removed list alone used is
// recorded unused, one the list saved meanwhile uses is not.
TEST_F(ListFilesWriter, TheSweepFollowsTheWritesAskedBeforeIt)
{
    auto storage = make();
    write(images() + "/VIEUX.png", png());
    write(images() + "/NEUF.png", png());
    const WishList old = listWith("ancienne", {gift("VIEUX.png")});
    storage->files().save(old);
    storage->files().flush();

    Gate gate(*storage);
    storage->files().remove(old.id);
    storage->files().save(listWith("nouvelle", {gift("NEUF.png")}));
    storage->sweep().collectGarbage({});
    EXPECT_FALSE(isFile(local() + "/decoupages-inutilises.json"));
    gate.release();
    storage->files().flush();
    EXPECT_EQ(read(local() + "/decoupages-inutilises.json"),
              "{\n  \"VIEUX.png\" : \"" + ListCoding::dateText(clock->now()).toUtf8() + "\"\n}");
}
