/*
 * Checks the journal switched off inside this process, and in separate runs that each play a named
 * scenario. For those, the tests look at the exit code, the printed output and the entries read
 * back from the journal file. Some scenarios print a value of their own, which the test then
 * compares with the file or with the locale.
 */
#include "Support/Journal.h"

#include "JournalRun.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Atomic, so that a read made from another thread would be counted as well.
std::atomic<int> clockReads{0};
double countingClock()
{
    ++clockReads;
    return 0.0;
}

} // namespace

// This process runs with the journal off.
TEST(JournalOff, BuildsNothingAndReadsNoClock)
{
    // The checks below mean nothing with the journal on, so the test stops here in that case.
    ASSERT_FALSE(Journal::isOn());
    bool built = false;
    // The message comes as a callable, not as text, so that its construction can be skipped; the
    // flag shows whether it ran.
    Journal::note([&built] {
        built = true;
        return QStringLiteral("jamais");
    });
    EXPECT_FALSE(built);

    Journal::setClock(countingClock);
    int runs = 0;
    // The work must run and its result come back even when nothing is timed: runs becomes 1, so
    // the result is 10. The next call covers work that returns nothing.
    const int result = Journal::timed(QStringLiteral("pas"), 0.0, [&runs] { return ++runs * 10; });
    Journal::timed(QStringLiteral("rien"), 0.0, [&runs] { ++runs; });
    Journal::setClock(nullptr);
    EXPECT_EQ(result, 10);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(clockReads.load(), 0);
    Journal::flush(); // returns at once
}

using JournalTesting::ChildRun;
using JournalTesting::Entry;
using JournalTesting::JournalRun;

TEST_F(JournalRun, EmptiesTheOldFileAndWritesEntriesInOrder)
{
    {
        // The inner block closes the file, and so flushes it, before the other process opens it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than all the new entries together, so overwriting without truncating would leave
        // a tail behind.
        old.write("ancien contenu qui doit disparaître, bien plus long que tout le reste du journal\n" +
                  QByteArray(4096, 'x'));
        // Readable by group and others on purpose: the mode check below then proves that an
        // existing file is narrowed to its owner.
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const double before = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const ChildRun result = run(QStringLiteral("lignes"));
    const double after = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // In the French run printf writes a comma there, so the dots below mean something.
    const bool french = qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("fr_FR"));
    EXPECT_EQ(result.out.trimmed(), french ? QStringLiteral("1,5") : QStringLiteral("1.5"));

    EXPECT_EQ(mode(), mode_t(0600));
    const QList<Entry> found = entries();
    // The second message contains a line break and must still come back as one entry.
    EXPECT_EQ(messages(found), (QStringList{
                                   QStringLiteral("première"),
                                   QStringLiteral("deux\nlignes « accentuées »"),
                                   QStringLiteral("au seuil (0.25 s)"),
                                   QStringLiteral("seuil zéro (0.00 s)"),
                                   QStringLiteral("lent (1.50 s)"),
                               }));
    for (qsizetype i = 0; i < found.size(); ++i) {
        // One millisecond of slack on each side allows for rounding.
        EXPECT_GE(found[i].time, before - 0.001);
        EXPECT_LE(found[i].time, after + 0.001);
        if (i > 0) {
            EXPECT_GE(found[i].time, found[i - 1].time);
        }
    }
}

TEST_F(JournalRun, AnEntryCarriesTheTimeOfTheCallNotOfItsMessage)
{
    const ChildRun result = run(QStringLiteral("heure"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    bool ok = false;
    const qint64 built = result.out.trimmed().toLongLong(&ok); // when the message began to be built
    ASSERT_TRUE(ok) << result.out.toStdString();
    const QList<Entry> found = entries();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].message, QStringLiteral("longue à écrire"));
    // An entry stamped only after its message was finished would carry a later time than the one
    // printed when building began. Both sides are whole milliseconds, and equality is allowed.
    EXPECT_LE(qRound64(found[0].time * 1000), built);
}

TEST_F(JournalRun, EmptyOrUnusablePathLeavesItOff)
{
    // The scenario itself fails when the journal is on or builds its message.
    const ChildRun empty = run(QStringLiteral("eteint"), QString());
    EXPECT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    // A folder exists but cannot be opened for writing as a file.
    const ChildRun folder = run(QStringLiteral("eteint"), dir.path());
    EXPECT_EQ(folder.exitCode, 0) << folder.err.toStdString();
    const ChildRun unset = run(QStringLiteral("eteint"), std::nullopt);
    EXPECT_EQ(unset.exitCode, 0) << unset.err.toStdString();
}

TEST_F(JournalRun, EveryLineReachesTheFileAtQuitAndAtExit)
{
    for (const QString &scenario : {QStringLiteral("quitter"), QStringLiteral("sortie")}) {
        SCOPED_TRACE(scenario.toStdString());
        // Both scenarios use the same path; removing the file keeps lines of the first from
        // passing for lines of the second.
        QFile::remove(path);
        const ChildRun result = run(scenario);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(mode(), mode_t(0600));
        QStringList found = messages(entries());
        // This scenario writes a launch entry first; taking it off leaves the same 20000 lines to
        // compare in both.
        if (scenario == QLatin1String("quitter")) {
            EXPECT_EQ(found.takeFirst(), QStringLiteral("lancement de l'app"));
        }
        // Fatal on a mismatch, because first() and last() need a list that is not empty.
        ASSERT_EQ(found.size(), 20000);
        EXPECT_EQ(found.first(), QStringLiteral("ligne 0"));
        EXPECT_EQ(found.last(), QStringLiteral("ligne 19999"));
    }
}

TEST_F(JournalRun, TheWatchdogTellsABusyAppAndEndsWithItsQueue)
{
    const ChildRun result = run(QStringLiteral("occupee"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList found = messages(entries());
    // Only the start is compared, since the duration that follows varies from run to run, and
    // other entries may surround it.
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const QString &message) {
        return message.startsWith(QStringLiteral("\u26A0\uFE0F app occupée pendant "));
    })) << found.join(QLatin1Char('\n')).toStdString();
}
