// The built application's life: a stop signal right after an edit, and a second launch on its folder.
#include "AppRun.h"

#include "Model/ListCoding.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The list files of the folder, decoded.
std::vector<WishList> savedLists(const QString &dossier)
{
    std::vector<WishList> lists;
    const QDir folder(QDir(dossier).filePath(QStringLiteral("listes")));
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files))
        lists.push_back(ListCoding::decode(AppRun::read(folder.filePath(name)).value_or("{}")));
    return lists;
}

// Starts the demonstration, whose first gift ("Velo") arrives through the store like any pasted
// picture, and sends the stop signal soon after it, long before the store's own save would run.
void stopRightAfterTheFirstGift(AppRun &run, int waitMs)
{
    const QString journal = run.path("journal.txt");
    const QString picture = AppRun::makePicture(run.path("images"));
    ASSERT_FALSE(picture.isEmpty());
    run.env.insert("HOLLYQUILL_JOURNAL", journal);
    run.env.insert("HOLLYQUILL_DEMO", run.output());
    run.env.insert("HOLLYQUILL_DEMO_IMAGES", picture);
    run.start();
    ASSERT_TRUE(AppRun::waitForText(journal, QStringLiteral("cadeau ajouté : Velo"), waitMs));
    QTest::qWait(100);
    run.process().terminate();
}

// The folder's one list file holds the demonstration's first gift.
void expectTheFirstGiftSaved(const QString &dossier)
{
    const std::vector<WishList> lists = savedLists(dossier);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].items.size(), 1u);
    EXPECT_EQ(lists[0].items[0].title, QStringLiteral("Velo"));
}

TEST(Lifecycle, StopSignalRightAfterAnEditLeavesTheEditInTheListFile)
{
    AppRun run;
    ASSERT_TRUE(run.isValid());
    ASSERT_NO_FATAL_FAILURE(stopRightAfterTheFirstGift(run, 60000));
    ASSERT_EQ(run.finish(30000), 0);

    expectTheFirstGiftSaved(run.dossier());
    EXPECT_FALSE(QFile::exists(QDir(run.output()).filePath("rapport.txt"))) << "stopped before the demo's end";
}

// On a disk whose every fsync takes seconds (a network or failing disk), the last save outlasts the
// stop signal's grace: it is waited for, however slow, and the process ends as asked, the edit saved.
TEST(Lifecycle, StopSignalDuringASlowSaveWaitsForIt)
{
    AppRun run;
    ASSERT_TRUE(run.isValid());
    run.env.insert("LD_PRELOAD", HOLLYQUILL_SLOW_FSYNC);
    run.env.insert("HOLLYQUILL_FSYNC_DELAY_MS", "1500");
    ASSERT_NO_FATAL_FAILURE(stopRightAfterTheFirstGift(run, 120000));
    ASSERT_EQ(run.finish(60000), 0);

    expectTheFirstGiftSaved(run.dossier());
    EXPECT_FALSE(AppRun::read(run.path("journal.txt")).value_or("").contains("fermeture forcée"));
}

TEST(Lifecycle, SecondLaunchOnTheSameFolderShowsTheFirstOnesSheetAndEnds)
{
    AppRun first;
    ASSERT_TRUE(first.isValid());
    const QString journal = first.path("journal.txt");
    first.env.insert("HOLLYQUILL_JOURNAL", journal);
    first.start();
    // The journal opens with the launch, then the sheet's first painted frame.
    ASSERT_TRUE(AppRun::waitForText(journal, QStringLiteral("première image affichée"), 30000));
    const QStringList lines = QString::fromUtf8(AppRun::read(journal).value_or("")).split('\n');
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" lancement de l'app"))) << lines[0].toStdString();

    AppRun second;
    second.env = first.env;
    second.env.insert("HOLLYQUILL_JOURNAL", first.path("journal-2.txt"));
    second.start();
    EXPECT_EQ(second.finish(30000), 0);
    EXPECT_TRUE(AppRun::waitForText(journal, QStringLiteral("feuille demandée par un autre lancement"), 10000));
    EXPECT_FALSE(QFile::exists(first.path("journal-2.txt"))) << "the second launch started no application";

    // Another folder is another instance.
    AppRun other;
    other.env = first.env;
    other.env.insert("HOLLYQUILL_DOSSIER", other.dossier());
    other.env.insert("HOLLYQUILL_JOURNAL", other.path("journal.txt"));
    other.start();
    // Stopped once it shows its sheet: a stop during a launch slowed by a busy machine may end it by force.
    EXPECT_TRUE(AppRun::waitForText(other.path("journal.txt"), QStringLiteral("première image affichée"), 30000));
    other.process().terminate();
    EXPECT_EQ(other.finish(30000), 0);

    first.process().terminate();
    EXPECT_EQ(first.finish(30000), 0);
}

} // namespace
