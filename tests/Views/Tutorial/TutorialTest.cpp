/*
 * Tests the tour's logic without any view: when it opens by itself, how its steps move, and when
 * it is marked as seen. The fixture's launch stands for one run of the application, and calling it
 * again builds a new Tutorial over the same settings file, so the "tutoVu" mark is what carries
 * over between runs. Time passes only through the manual scheduler, and the signals and journal
 * lines are collected for comparison.
 */
#include "Support/Scheduler.h"
#include "Views/Tutorial/Tutorial.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A tour on a settings file of a temporary folder, as a fresh run of the application would make it.
struct TutorialFixture : ::testing::Test {
    QTemporaryDir folder;
    ManualScheduler scheduler;
    // Not cleared by launch, so it gathers the lines of all runs within a test.
    std::vector<QString> journal;
    std::unique_ptr<QSettings> settings;
    // Declared last and so destroyed first, before the settings and scheduler it was given.
    std::unique_ptr<Tutorial> tutorial;

    QString iniPath() const { return folder.filePath(QStringLiteral("Hollyquill.ini")); }

    void launch()
    {
        // The old tour has to go before its settings are replaced, since it was built on a
        // reference to them.
        tutorial.reset();
        settings = std::make_unique<QSettings>(iniPath(), QSettings::IniFormat);
        tutorial = std::make_unique<Tutorial>(*settings, scheduler,
                                              [this](const QString &line) { journal.push_back(line); });
    }

    // What another reader of the file sees now.
    bool seenOnDisk() const { return QSettings(iniPath(), QSettings::IniFormat).value("tutoVu").toBool(); }
};

TEST_F(TutorialFixture, FirstLaunchOnAnEmptySheetMarksAtOnceAndShowsAfterTheDelay)
{
    launch();
    // False means a sheet without work. The mark is set now and not when the tour opens, so a run
    // that ends during the delay still counts.
    tutorial->startIfFirstLaunch(false);
    EXPECT_TRUE(seenOnDisk());
    // 899 + 1 makes the delay exactly 900 ms, checked from both sides.
    scheduler.advance(milliseconds(899));
    EXPECT_FALSE(tutorial->isVisible());
    scheduler.advance(milliseconds(1));
    EXPECT_TRUE(tutorial->isVisible());
    EXPECT_EQ(tutorial->step(), 0);
    EXPECT_EQ(journal, std::vector<QString>{QStringLiteral("tuto affiché")});
}

TEST_F(TutorialFixture, FirstLaunchWithWorkOrAnyLaterLaunchShowsNothing)
{
    launch();
    // A sheet with work uses up the first launch: the mark is set, but nothing is scheduled.
    tutorial->startIfFirstLaunch(true);
    EXPECT_TRUE(seenOnDisk());
    EXPECT_TRUE(scheduler.pending().empty());

    // Quitting before the delay: the next run finds "tutoVu" set and an empty sheet.
    QSettings(iniPath(), QSettings::IniFormat).setValue("tutoVu", true);
    launch();
    tutorial->startIfFirstLaunch(false);
    scheduler.advance(milliseconds(5000));
    EXPECT_FALSE(tutorial->isVisible());
}

TEST_F(TutorialFixture, QuittingBeforeTheDelayLeavesItMarkedAndNeverShown)
{
    launch();
    tutorial->startIfFirstLaunch(false);
    tutorial.reset();
    // Destroying the tour must withdraw its scheduled opening, or the scheduler would later call
    // into a deleted object.
    EXPECT_TRUE(scheduler.pending().empty());
    launch();
    tutorial->startIfFirstLaunch(false);
    scheduler.advance(milliseconds(5000));
    EXPECT_FALSE(tutorial->isVisible());
    EXPECT_TRUE(journal.empty());
}

TEST_F(TutorialFixture, StepsGoForwardAndBackAndTheLastNextClosesIt)
{
    launch();
    std::vector<AnimationSpec> stepAnimations;
    QObject::connect(tutorial.get(), &Tutorial::stepChanged,
                     [&](int, const AnimationSpec &a) { stepAnimations.push_back(a); });
    tutorial->show();
    // Going back on step 0 does nothing and must not emit stepChanged, which the count below would
    // reveal.
    tutorial->back();
    EXPECT_EQ(tutorial->step(), 0);
    for (int i = 1; i <= 4; ++i) {
        tutorial->next();
        EXPECT_EQ(tutorial->step(), i);
    }
    EXPECT_TRUE(tutorial->isOnLastStep());
    tutorial->back();
    tutorial->next();
    // Four steps forward, one back and one forward again make 6; neither show nor the ignored back
    // adds to it.
    EXPECT_EQ(stepAnimations.size(), 6u);
    for (const AnimationSpec &a : stepAnimations)
        EXPECT_EQ(a, AnimationSpec::easeInOut(0.25));
    // Reaching the last step is not enough to mark the tour as seen; closing it is.
    EXPECT_FALSE(seenOnDisk());

    tutorial->next();
    EXPECT_FALSE(tutorial->isVisible());
    // Closing keeps the step, so the card does not jump to the first one while it fades out.
    EXPECT_EQ(tutorial->step(), 4);
    EXPECT_TRUE(seenOnDisk());
}

TEST_F(TutorialFixture, TheMenuShowsItAgainFromTheStartAfterFinish)
{
    launch();
    std::vector<std::pair<bool, AnimationSpec>> shown;
    QObject::connect(tutorial.get(), &Tutorial::visibleChanged,
                     [&](bool v, const AnimationSpec &a) { shown.emplace_back(v, a); });
    tutorial->show();
    tutorial->next();
    tutorial->next();
    tutorial->next();
    tutorial->finish();
    EXPECT_TRUE(seenOnDisk());
    // finish leaves the step at 3, so the 0 read further down comes from show.
    EXPECT_EQ(tutorial->step(), 3);
    tutorial->show();
    EXPECT_TRUE(tutorial->isVisible());
    EXPECT_EQ(tutorial->step(), 0);
    tutorial->next();
    tutorial->next();
    tutorial->show(); // while shown, on step 2
    EXPECT_EQ(tutorial->step(), 0);
    // Three entries for three calls of show: the last one came while the tour was visible, so it
    // reset the step without announcing a visibility change.
    const std::vector<std::pair<bool, AnimationSpec>> expected{{true, Tutorial::showAnimation},
                                                               {false, AnimationSpec::easeInOut(0.25)},
                                                               {true, Tutorial::showAnimation}};
    EXPECT_EQ(shown, expected);
}

TEST(TutorialSteps, FiveStepsWithTheirSymbolsAndKeys)
{
    const std::vector<Tutorial::Step> steps = Tutorial::steps();
    ASSERT_EQ(int(steps.size()), Tutorial::stepCount());
    // One symbol per step, in the tour's order. The loop runs over the steps, so a new step needs
    // its entry here too.
    const char *const symbols[] = {"gift.fill", "scissors", "hand.draw.fill", "paintpalette.fill",
                                   "paperplane.fill"};
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].symbol, QString::fromLatin1(symbols[i]));
    EXPECT_EQ(steps[0].title, QStringLiteral("Bienvenue ! 🎅"));
    EXPECT_TRUE(steps[1].text.contains(QStringLiteral("⌘V")));
    EXPECT_TRUE(steps[4].text.contains(QStringLiteral("Messages, Mail ou AirDrop")));
}

} // namespace
