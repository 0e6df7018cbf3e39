/*
 * Runs the learned masker on photographs with the model file on disk, and checks the masks against
 * outlines drawn by hand. The fixture lends each masker a thread pool and gathers its notes, so a
 * test can check both the mask and what was said about the model. The tests cover quality,
 * transparent pixels, several callers at once, stopping in mid-pass and unusable model files. A
 * last test, outside the fixture, runs the model script's check on the model and on altered
 * copies.
 */
#include "Platform/LearnedMasker.h"

#include "Outlines.h"
#include "Support/WorkerPool.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString model = QStringLiteral(HOLLYQUILL_MODEL_FILE);

QImage photo(const char *name)
{
    return QImage(QStringLiteral(HOLLYQUILL_PHOTOS "/%1.jpg").arg(QLatin1String(name)))
        .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// Share of the picture's background, as outlined by hand, that the mask takes for the subject.
double backgroundTaken(const SubjectMasker::Mask &mask, const QImage &truth)
{
    // The outline is brought to the mask's size so that both share one grid; smooth scaling leaves
    // greys at the edge, which the threshold of 128 splits between subject and background.
    const QImage t = truth.scaled(mask.width, mask.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long background = 0, taken = 0;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const bool out = t.constScanLine(y)[x] < 128;
            background += out;
            taken += out && mask.bytes[static_cast<size_t>(y * mask.width + x)] != 0;
        }
    }
    return background ? static_cast<double>(taken) / static_cast<double>(background) : 0;
}

class LearnedMaskerTest : public ::testing::Test {
protected:
    // Owned here and lent as a bare pointer. Maskers are locals of the test bodies, so they are
    // gone before the fixture destroys the pool.
    std::unique_ptr<QThreadPool> threads = WorkerPool::makeMaskThreads();
    QStringList notes;

    LearnedMasker masker(const QString &file)
    {
        return LearnedMasker({file, threads.get(), [this](const QString &line) { notes << line; }});
    }
};

} // namespace

TEST_F(LearnedMaskerTest, LiftsTheWholeSubjectAndLeavesItsSurroundings)
{
    ASSERT_TRUE(QFile::exists(model))
        << "no model at " << model.toStdString() << ": run scripts/install-deps";
    // A crocodile as grey as its ground, which the classical cut leaves in its rectangle, a motorcycle it
    // takes with the garage's shelves, and a robin with its thin legs.
    const char *const names[] = {"crocodile", "motorcycle", "robin"};
    // One masker for all three pictures, so the single note expected at the end shows that the
    // model is read once and not per picture.
    const LearnedMasker learned = masker(model);
    for (const char *name : names) {
        const QImage picture = photo(name);
        ASSERT_FALSE(picture.isNull()) << name;
        const std::optional<SubjectMasker::Mask> mask = learned.mask(picture);
        ASSERT_TRUE(mask) << name;
        EXPECT_EQ(std::max(mask->width, mask->height), 320) << name;
        // Rounding to whole pixels shifts the ratio a little: 1200 × 800 reduced to 320 × 213
        // gives 1.502 for 1.5, within the tolerance.
        EXPECT_NEAR(double(mask->width) / mask->height, double(picture.width()) / picture.height(), 0.01)
            << name;
        const QImage truth = Outlines::outlined(QLatin1String(name), picture.size());
        EXPECT_GE(Outlines::keptByCut(mask, truth), 0.98) << name;
        // keptByCut alone would accept a mask covering everything, so the background it takes is
        // bounded as well.
        EXPECT_LT(backgroundTaken(*mask, truth), 0.1) << name;
        EXPECT_GT(mask->certainty, 0.85) << name;
    }
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.front().startsWith(QStringLiteral("modèle de découpe lu en ")))
        << notes.front().toStdString();
}

TEST_F(LearnedMaskerTest, TransparencyIsFlattenedOntoWhite)
{
    ASSERT_TRUE(QFile::exists(model));
    // The same pig, once opaque and once on a transparent ground that hides what was around it: a
    // picture half transparent still gives the pig.
    QImage picture = photo("pig");
    const LearnedMasker learned = masker(model);
    const auto opaque = learned.mask(picture);
    // The opaque mask is already taken, as this overwrites the same picture. The left eighth goes,
    // columns 0 to 124 of a picture 1000 wide; a zero pixel is also what the premultiplied format
    // needs for full transparency.
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < picture.width() / 8; ++x)
            row[x] = 0; // transparent black
    }
    const auto cleared = learned.mask(picture);
    ASSERT_TRUE(opaque && cleared);
    const QImage truth = Outlines::outlined(QStringLiteral("pig"), picture.size());
    EXPECT_GE(Outlines::keptByCut(cleared, truth), 0.98);
    EXPECT_LT(backgroundTaken(*cleared, truth), 0.1);
}

TEST_F(LearnedMaskerTest, SameMaskFromSeveralWorkersAtOnce)
{
    ASSERT_TRUE(QFile::exists(model));
    const LearnedMasker learned = masker(model);
    const QImage picture = photo("sheep");
    const auto alone = learned.mask(picture);
    ASSERT_TRUE(alone);
    // These threads make the calls; the fixture's own pool stays the one lent to the masker,
    // shared by the three passes.
    const std::unique_ptr<QThreadPool> workers = WorkerPool::makeWorkers();
    const QList<int> runs{0, 1, 2};
    const QList<std::optional<SubjectMasker::Mask>> together =
        QtConcurrent::blockingMapped(workers.get(), runs, [&](int) { return learned.mask(picture); });
    for (const auto &mask : together)
        EXPECT_TRUE(mask == alone);
}

TEST_F(LearnedMaskerTest, StoppingDropsThePassUnderWayAndEveryLaterOne)
{
    ASSERT_TRUE(QFile::exists(model));
    const LearnedMasker learned = masker(model);
    // Loaded beforehand, so that the stop below falls in a pass and not in the reading of the
    // model.
    ASSERT_TRUE(learned.warmUp());
    const QImage picture = photo("sheep");
    // Starts out holding a mask, so that finding it empty later proves the worker's call returned
    // and gave none.
    std::optional<SubjectMasker::Mask> answer = SubjectMasker::Mask{};
    std::unique_ptr<QThread> worker(QThread::create([&] { answer = learned.mask(picture); }));
    worker->start();
    // The lent threads only work inside a forward pass.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return threads->activeThreadCount() > 0; }));
    learned.stop();
    // The worker writes answer, so it is read only after this wait; a pass that goes on for 60
    // seconds after the stop counts as a failure.
    ASSERT_TRUE(worker->wait(QDeadlineTimer(60000)));
    EXPECT_FALSE(answer);
    EXPECT_FALSE(learned.mask(picture));
    EXPECT_FALSE(learned.warmUp());
    // A stop is no fault of the model, so it must not be reported as a refusal.
    for (const QString &line : notes)
        EXPECT_FALSE(line.contains(QStringLiteral("refusé"))) << line.toStdString();
}

TEST_F(LearnedMaskerTest, AMissingOrDamagedModelGivesNoMaskAndOneNote)
{
    QTemporaryDir folder;
    QFile original(model);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << "run scripts/install-deps";
    const QByteArray bytes = original.readAll();
    auto written = [&](const char *name, const QByteArray &content) {
        QFile file(folder.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return file.fileName();
    };
    struct Case {
        const char *name;
        QString file;
        const char *said;
    };
    // An existing folder counts as absent, just like a missing file; a file that is there but
    // cannot be read as a model counts as refused.
    const Case cases[] = {
        {"missing", folder.filePath(QStringLiteral("absent.onnx")), "modèle de découpe absent"},
        {"a folder", folder.path(), "modèle de découpe absent"},
        {"empty", written("empty.onnx", {}), "modèle de découpe refusé"},
        {"truncated", written("truncated.onnx", bytes.left(bytes.size() / 3)), "modèle de découpe refusé"},
        {"not a model", written("text.onnx", QByteArray(4096, 'x')), "modèle de découpe refusé"},
    };
    for (const Case &c : cases) {
        notes.clear();
        const LearnedMasker learned = masker(c.file);
        EXPECT_FALSE(learned.warmUp()) << c.name;
        EXPECT_FALSE(learned.mask(photo("pig"))) << c.name;
        EXPECT_FALSE(learned.mask(photo("pig"))) << c.name;
        // Three failed calls, one note: the failure is reported the first time only. Notes are
        // cleared for each case, so the count is the case's own.
        ASSERT_EQ(notes.size(), 1) << c.name;
        EXPECT_TRUE(notes.front().startsWith(QString::fromUtf8(c.said))) << notes.front().toStdString();
        EXPECT_TRUE(notes.front().contains(QStringLiteral("découpe classique seule"))) << c.name;
    }
}

TEST(CutoutModelScript, ChecksSizeAndHash)
{
    QTemporaryDir folder;
    QFile original(QStringLiteral(HOLLYQUILL_MODEL_FILE));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << "run scripts/install-deps";
    QByteArray bytes = original.readAll();
    auto written = [&](const char *name, const QByteArray &content) {
        QFile file(folder.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return file.fileName();
    };
    QByteArray changed = bytes;
    // Flips the lowest bit of the middle byte. The size stays right, so only the hash can tell
    // this copy from the model.
    changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
    struct Case {
        const char *name;
        QString file;
        int exitCode;
        const char *said;
    };
    const Case cases[] = {
        {"the model", original.fileName(), 0, ""},
        {"missing", folder.filePath(QStringLiteral("absent.onnx")), 1, "is missing"},
        {"truncated", written("truncated.onnx", bytes.left(bytes.size() - 1)), 1, "4574861 expected"},
        {"one bit changed", written("changed.onnx", changed), 1, "has sha256"},
    };
    for (const Case &c : cases) {
        QProcess check;
        check.start(QStringLiteral(HOLLYQUILL_MODEL_SCRIPT), {QStringLiteral("--check"), c.file});
        // Also fails when the script cannot be started, before an exit code is read.
        ASSERT_TRUE(check.waitForFinished(30000)) << c.name;
        EXPECT_EQ(check.exitCode(), c.exitCode) << c.name;
        EXPECT_TRUE(QString::fromUtf8(check.readAllStandardError()).contains(QLatin1String(c.said)))
            << c.name;
    }
}
