/*
 * Runs picture sweeps on real files and checks what each one removes. A test lays out pictures,
 * lists and sometimes a record, sweeps, then looks at the folder and at the JSON record, which
 * maps a picture name to the moment it was first found unused. A later pass compares that moment
 * with the settable clock, so a removal takes a pass to write the date, a clock advance and
 * another pass. The other tests show what makes a pass give up: a list or folder that cannot be
 * read leaves both pictures and record as they were.
 */
#include "StorageFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

namespace {

class Sweep : public StorageFixture {
protected:
    void SetUp() override
    {
        // The clock is set before the storage is made, so a date written by a first sweep is
        // 2024-12-01T10:00:00Z and tests can compare the record's whole text.
        clock->set(QDateTime(QDate(2024, 12, 1), QTime(10, 0), Qt::UTC));
        storage = make();
    }

    QString record() const { return local() + "/decoupages-inutilises.json"; }

    // The record as name -> date text; empty when there is none.
    QMap<QString, QString> recorded() const
    {
        // QMap sorts its keys, so keys() compares without regard to the file's order. A missing
        // file, a damaged one and "{}" all give an empty map; tests that must tell them apart read
        // the raw text.
        QMap<QString, QString> result;
        const QJsonObject object = QJsonDocument::fromJson(read(record())).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            result.insert(it.key(), it.value().toString());
        return result;
    }

    // A sweep, waited for.
    void sweep(const QSet<QString> &keepingAlso)
    {
        storage->sweep().collectGarbage(keepingAlso);
        storage->files().flush();
    }

    void picture(const QString &name) { write(images() + '/' + name, png()); }
    bool has(const QString &name) const { return FileSystem::exists(images() + '/' + name); }

    std::unique_ptr<Storage> storage;
};

} // namespace

TEST_F(Sweep, AnUnusedPictureGoesAfterMoreThanFourteenDays)
{
    picture("U.png");
    sweep({});
    EXPECT_TRUE(has("U.png"));
    EXPECT_EQ(read(record()), "{\n  \"U.png\" : \"2024-12-01T10:00:00Z\"\n}");

    clock->advance(PictureSweep::graceSeconds); // exactly 14 days: kept
    sweep({});
    EXPECT_TRUE(has("U.png"));
    // The second pass keeps the first date. If each pass renewed it, the 14 days would never run
    // out.
    EXPECT_EQ(recorded().value("U.png"), "2024-12-01T10:00:00Z");

    // The limit is strict: 1209600 seconds keeps the picture, 1209601 removes it.
    clock->advance(1);
    sweep({});
    EXPECT_FALSE(has("U.png"));
    EXPECT_EQ(read(record()), "{}");
}

TEST_F(Sweep, UsedPicturesStayAndAReturnRestartsThePeriod)
{
    // Three ways to be used: A by a list, B by a duplicate of that list not yet merged, C by the
    // set handed to the sweep. Only D gets a date.
    picture("A.png");
    picture("B.png");
    picture("C.png");
    picture("D.png");
    const WishList list = listWith("liste", {gift("A.png")});
    writeList(list);
    write(lists() + '/' + text(list.id) + " 2.json", ListCoding::encode(listWith("copie", {gift("B.png")})));
    sweep({"C.png"});
    EXPECT_EQ(recorded().keys(), QStringList{"D.png"});

    // D used for a while, then unused again: its period starts anew.
    clock->advance(10 * 86400);
    writeList(listWith("autre", {gift("D.png")}));
    sweep({"C.png"});
    EXPECT_TRUE(recorded().isEmpty());
    QDir(lists()).removeRecursively();
    // The folder must exist again, though empty: a missing one would stop the sweep and D would
    // get no date.
    QDir().mkpath(lists());
    sweep({});
    EXPECT_EQ(recorded().value("D.png"), "2024-12-11T10:00:00Z");
    // Seven days after the new date. Counted from the first one, D would be 17 days old and gone.
    clock->advance(7 * 86400);
    sweep({});
    for (const QString &name : QStringList{"A.png", "B.png", "C.png", "D.png"})
        EXPECT_TRUE(has(name)) << name.toStdString();
}

TEST_F(Sweep, AnUnreadableListStopsEverySweep)
{
    picture("U.png");
    sweep({});
    const QByteArray before = read(record());
    // U.png is now well overdue, so only the unreadable list can be what keeps it.
    clock->advance(30 * 86400);
    // The first is broken JSON, the second valid JSON but no list. The file name is not a UUID and
    // still blocks the sweep, since what it holds might name U.png.
    for (const QByteArray &bad : {QByteArray("{ pas fini"), QByteArray("[1, 2, 3]")}) {
        write(lists() + "/pas-une-liste.json", bad);
        sweep({});
        EXPECT_TRUE(has("U.png"));
        EXPECT_EQ(read(record()), before);
    }
    // A list file that is a link cannot be read either.
    QFile::remove(lists() + "/pas-une-liste.json");
    // The target is a valid list that does not use U.png. Were the link followed, the sweep would
    // go on and remove the picture.
    write(root.path() + "/ailleurs.json", ListCoding::encode(listWith("x")));
    ASSERT_TRUE(
        QFile::link(root.path() + "/ailleurs.json", lists() + '/' + text(QUuid::createUuid()) + ".json"));
    sweep({});
    EXPECT_TRUE(has("U.png"));
}

TEST_F(Sweep, AListsFolderThatCannotBeListedStopsTheSweep)
{
    picture("U.png");
    sweep({});
    clock->advance(30 * 86400);
    // A missing folder must not pass for "no lists", which would make every picture look unused.
    QDir(lists()).removeRecursively();
    sweep({});
    EXPECT_TRUE(has("U.png"));
    EXPECT_EQ(recorded().value("U.png"), "2024-12-01T10:00:00Z");
}

TEST_F(Sweep, HiddenPicturesAreNeverTouched)
{
    picture(".cachee.png");
    write(record(), "{\n  \".cachee.png\" : \"2000-01-01T00:00:00Z\"\n}");
    sweep({});
    EXPECT_TRUE(has(".cachee.png"));
    EXPECT_EQ(read(record()), "{}");
}

TEST_F(Sweep, ADamagedRecordDeletesNothing)
{
    picture("U.png");
    picture("V.png");
    // Not JSON, not an object, a value that is no string, a string that is no date. In the third,
    // U.png has a valid old date, yet one bad entry discredits the whole record and both periods
    // start over.
    for (const QByteArray &damaged : {QByteArray("pas du JSON"), QByteArray("[]"),
                                      QByteArray("{\"U.png\" : \"2000-01-01T00:00:00Z\", \"V.png\" : 3}"),
                                      QByteArray("{\"U.png\" : \"hier\"}")}) {
        SCOPED_TRACE(damaged.toStdString());
        write(record(), damaged);
        sweep({});
        EXPECT_TRUE(has("U.png"));
        EXPECT_TRUE(has("V.png"));
        EXPECT_EQ(recorded().keys(), (QStringList{"U.png", "V.png"}));
    }
}

TEST_F(Sweep, OldRecordedDatesAreHonouredAndOffsetsRead)
{
    picture("U.png");
    picture("V.png");
    // Without its offset, 11:59:59 would be less than 14 days ago and U.png would stay.
    write(record(), "{\"U.png\" : \"2024-11-17T11:59:59+02:00\", \"V.png\" : \"2024-11-17T10:00:00Z\"}");
    sweep({});
    EXPECT_FALSE(has("U.png")); // 09:59:59 UTC: one second more than 14 days
    EXPECT_TRUE(has("V.png"));
    EXPECT_EQ(read(record()), "{\n  \"V.png\" : \"2024-11-17T10:00:00Z\"\n}");
}

TEST_F(Sweep, WithoutAPicturesFolderNothingHappens)
{
    QDir(images()).removeRecursively();
    sweep({});
    EXPECT_FALSE(FileSystem::exists(record()));
}

TEST_F(Sweep, TheRecordIsSortedByName)
{
    // The order is by character code, not by language: A (65), a (97), b (98), Ä (196).
    for (const QString &name : QStringList{"b.png", "A.png", "a.png", "Ä.png"})
        picture(name);
    sweep({});
    EXPECT_EQ(read(record()), "{\n"
                              "  \"A.png\" : \"2024-12-01T10:00:00Z\",\n"
                              "  \"a.png\" : \"2024-12-01T10:00:00Z\",\n"
                              "  \"b.png\" : \"2024-12-01T10:00:00Z\",\n"
                              "  \"Ä.png\" : \"2024-12-01T10:00:00Z\"\n"
                              "}");
}

TEST_F(Sweep, ANameBeginningWithAColonIsSweptInThePicturesFolder)
{
    // Qt takes a path that starts with a colon for a resource, so this name works only when joined
    // to its folder.
    picture(":ancienne.png");
    sweep({});
    clock->advance(PictureSweep::graceSeconds + 1);
    sweep({});
    EXPECT_FALSE(has(":ancienne.png"));
    EXPECT_EQ(read(record()), "{}");
}

// A sync client that carries links (or a hostile peer) puts a link to a folder of the user's in
// place of "Découpages" or "listes": the sweep abandons its pass and every file stays.
TEST_F(Sweep, ALinkedFolderStopsTheSweep)
{
    for (const QString &linked : {QStringLiteral("Découpages"), QStringLiteral("listes")}) {
        SCOPED_TRACE(linked.toStdString());
        QDir(local()).removeRecursively();
        storage = make();
        picture("U.png");
        sweep({});
        const QByteArray before = read(record());
        const QString mine = root.path() + "/mes-documents-" + linked;
        const QStringList files{"U.png", "holiday.png", "notes.txt", "passport.jpg"};
        for (const QString &name : files)
            write(mine + '/' + name, png());
        const QString working = local() + '/' + linked;
        QDir(working).removeRecursively();
        ASSERT_TRUE(QFile::link(mine, working));

        // Two passes, because the first might only date the files behind the link and the second,
        // 15 days later, remove them.
        for (int pass = 0; pass < 2; ++pass) {
            clock->advance(PictureSweep::graceSeconds + 86400);
            sweep({});
        }
        EXPECT_EQ(QDir(mine).entryList(QDir::Files, QDir::Name), files);
        EXPECT_TRUE(has("U.png"));
        EXPECT_EQ(read(record()), before);
    }
}

// Names that are not valid UTF-8 cannot be named again: they are left out and journaled, and the
// sweep goes on with the others.
TEST_F(Sweep, NamesThatAreNotUtf8AreLeftOutAndJournaled)
{
    const auto writeRaw = [](const QString &folder, const QByteArray &name, const QByteArray &bytes) {
        // The path stays in bytes: a QString could not carry the lone 0xEB or 0xE9 to the disk
        // unchanged.
        const QByteArray path = folder.toUtf8() + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    };
    writeRaw(lists(), "No\xebl.json", ListCoding::encode(listWith("latin-1")));
    writeRaw(images(), "f\xe9te.png", png());
    picture("U.png");
    sweep({});
    clock->advance(PictureSweep::graceSeconds + 1);
    sweep({});
    EXPECT_FALSE(has("U.png"));
    EXPECT_EQ(::access((images().toUtf8() + "/f\xe9te.png").constData(), F_OK), 0); // the unnamable picture stays
    EXPECT_EQ(read(record()), "{}");
    const QStringList lines = journal().filter("nom de fichier illisible");
    EXPECT_EQ(lines.size(), 4) << journal().join('\n').toStdString(); // each name at each pass
    EXPECT_TRUE(journal().filter("impossible à jeter").isEmpty());
    // The temporary folder cannot name these files to remove them.
    ::unlink((lists().toUtf8() + "/No\xebl.json").constData());
    ::unlink((images().toUtf8() + "/f\xe9te.png").constData());
}
