#include "Import/LearnedMaskKeeper.h"

#include "Platform/LearnedMasker.h"
#include "Support/WorkerPool.h"

#include <QFile>
#include <QImage>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

namespace {

using std::chrono::milliseconds;

struct LearnedMaskKeeperTest : ::testing::Test {
    std::unique_ptr<QThreadPool> workers = WorkerPool::makeWorkers();
    std::unique_ptr<QThreadPool> maskThreads = WorkerPool::makeMaskThreads();
    QStringList notes;
    std::shared_ptr<const LearnedMasker> masker = std::make_shared<const LearnedMasker>(LearnedMasker::Parts{
        QStringLiteral(HOLLYQUILL_MODEL_FILE), maskThreads.get(), [this](const QString &line) { notes << line; }});
    ManualScheduler scheduler;
    LearnedMaskKeeper keeper{{masker, &scheduler, workers.get()}};

    // Time goes on by that much, and what it started on the workers ends.
    void advance(milliseconds by)
    {
        scheduler.advance(by);
        workers->waitForDone();
    }
};

} // namespace

TEST_F(LearnedMaskKeeperTest, ReadAfterLaunchLetGoWhenIdleReadyAgainForTheNextPicture)
{
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "forward passes take minutes instrumented";
#endif
    ASSERT_TRUE(QFile::exists(QStringLiteral(HOLLYQUILL_MODEL_FILE))) << "run scripts/install-deps";
    const QImage sheep = QImage(QStringLiteral(HOLLYQUILL_PHOTOS "/sheep.jpg"));
    ASSERT_FALSE(sheep.isNull());

    // The model read a moment after the sheet's first frame, not set up; let go after an idle period with
    // no picture.
    keeper.launched();
    advance(LearnedMaskKeeper::launchDelay - milliseconds(1));
    EXPECT_FALSE(masker->isRead());
    advance(milliseconds(1));
    EXPECT_TRUE(masker->isRead());
    EXPECT_FALSE(masker->isReady());
    advance(LearnedMaskKeeper::idlePeriod);
    EXPECT_FALSE(masker->isRead());
    advance(LearnedMaskKeeper::idlePeriod);
    EXPECT_TRUE(scheduler.pending().empty()) << "nothing more to let go";

    // A picture that may come sets it up; pictures cut meanwhile keep it, and the same mask comes out.
    keeper.pictureComing();
    workers->waitForDone();
    EXPECT_TRUE(masker->isReady());
    const std::optional<SubjectMasker::Mask> first = masker->mask(sheep);
    advance(LearnedMaskKeeper::idlePeriod);
    EXPECT_TRUE(masker->isReady());
    advance(LearnedMaskKeeper::idlePeriod - milliseconds(1));
    EXPECT_TRUE(masker->isReady());
    advance(milliseconds(1));
    EXPECT_FALSE(masker->isReady());

    // A picture that is there (a paste) has the model read, and sets the network up in its own pass.
    keeper.pictureArriving();
    workers->waitForDone();
    EXPECT_TRUE(masker->isRead());
    EXPECT_FALSE(masker->isReady());
    const std::optional<SubjectMasker::Mask> again = masker->mask(sheep);
    ASSERT_TRUE(first && again);
    EXPECT_TRUE(*first == *again);
    EXPECT_TRUE(masker->isReady());
    EXPECT_EQ(notes.filter(QStringLiteral("modèle de découpe laissé")).size(), 2) << notes.join('\n').toStdString();
    EXPECT_EQ(notes.filter(QStringLiteral("modèle de découpe lu")).size(), 3) << notes.join('\n').toStdString();
    EXPECT_EQ(notes.filter(QStringLiteral("modèle de découpe essayé")).size(), 1) << notes.join('\n').toStdString();
}

TEST_F(LearnedMaskKeeperTest, AMissingModelIsNeitherSetUpAgainNorWatched)
{
    QStringList lines;
    const auto missing = std::make_shared<const LearnedMasker>(LearnedMasker::Parts{
        QStringLiteral("/nonexistent/u2netp.onnx"), maskThreads.get(), [&lines](const QString &line) { lines << line; }});
    LearnedMaskKeeper without{{missing, &scheduler, workers.get()}};
    without.launched();
    advance(LearnedMaskKeeper::launchDelay);
    without.pictureComing();
    workers->waitForDone();
    advance(LearnedMaskKeeper::idlePeriod);
    EXPECT_FALSE(missing->isReady());
    EXPECT_TRUE(scheduler.pending().empty());
    EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
}
