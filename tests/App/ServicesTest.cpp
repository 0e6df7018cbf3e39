/*
 * Tests the application's container of services as a whole: repeated calls hand out the same
 * object, folders and settings come from the environment, the parts given to the list code are
 * wired to the right services, and destruction waits for work still running. Where the end of life
 * matters, the Services sit in an inner block, and what the checks read afterwards is declared
 * outside it. Environment variables belong to the whole process, so the tests that set them put
 * them back or clear them for the tests that follow.
 */
#include "App/Services.h"

#include "Model/Preferences.h"
#include "Platform/PortalMotionPreference.h"
#include "Platform/PowerProfile.h"
#include "Platform/SoundOutput.h"
#include "Support/SheetVisibility.h"
#include "Support/SoundBoard.h"

#include "Import/WebFetcher.h"
#include "LocalHttpServer.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Storage.h"
#include "Platform/LearnedMasker.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QSettings>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Counts the sounds made; they never play.
struct CountingOutput final : SoundOutput {
    // Claims to be over at once: isPlaying() is false even just after play().
    struct Quiet final : Sound {
        void setVolume(float) override {}
        void play() override {}
        bool isPlaying() const override { return false; }
    };
    // Counts sounds built, not played, so a check sees a sound only when the board asks the output
    // for a new one.
    int made = 0;
    std::unique_ptr<Sound> make(const QByteArray &) override
    {
        ++made;
        return std::make_unique<Quiet>();
    }
};

} // namespace

TEST(Services, PreferencesUseTheUserSettingsFile)
{
    Services services;
    Preferences &shared = services.preferences();
    EXPECT_EQ(&shared, &services.preferences());
    const bool before = shared.pinned();
    // Flipping the value found, rather than setting a fixed one, makes this a real change whatever
    // the file held before.
    shared.setPinned(!before);
    // QSettings objects on the same file share their unsaved values within a process, so no sync()
    // is needed before reading.
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                         QStringLiteral("Hollyquill"));
    // The test main points the user's config folder at a temporary one.
    EXPECT_TRUE(user.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    EXPECT_EQ(user.value(QStringLiteral("premierPlan")).toBool(), !before);
    // The settings file outlives this test, so the first value goes back for the next ones.
    shared.setPinned(before);
}

TEST(Services, TheSoundBoardFollowsTheSoundSwitchWhileTheyLast)
{
    // Shared, so that the test keeps its own hold on the output and can still read the count once
    // the services are gone.
    auto output = std::make_shared<CountingOutput>();
    {
        Services services;
        SoundBoard::shared().setOutput(output);
        services.preferences().setSounds(true);
        SoundBoard::snip();
        EXPECT_EQ(output->made, 1);
        // With the switch off, neither of the two calls below reaches the output, and the count
        // stays at 1.
        services.preferences().setSounds(false);
        SoundBoard::snip();
        SoundBoard::system(QStringLiteral("Pop"), 0.45f);
        EXPECT_EQ(output->made, 1);
        services.preferences().setSounds(true);
        SoundBoard::tap();
        EXPECT_EQ(output->made, 2);
    }
    // Gone: the board has let the output go and is silent.
    EXPECT_EQ(output.use_count(), 1);
    // The board is shared by the whole process and can still be called after the services; the
    // call must do nothing, leaving the count at 2.
    SoundBoard::snip();
    EXPECT_EQ(output->made, 2);
}

TEST(Services, SheetVisibilityWatchesTheWindowItIsGivenOnThePowerProfile)
{
    Services services;
    SheetVisibility &visibility = services.sheetVisibility();
    EXPECT_EQ(&visibility, &services.sheetVisibility());
    QWidget sheet;
    sheet.resize(100, 100);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    visibility.watch(&sheet);
    // Compared with the machine's own power profile rather than with true, so the test also holds
    // on a machine in low power.
    EXPECT_EQ(visibility.allowsMotion(), !services.powerProfile().lowPower());
}

TEST(Services, ReducedMotionComesFromTheSettingsPortal)
{
    Services services;
    MotionPreference &motion = services.motionPreference();
    EXPECT_EQ(&motion, &services.motionPreference());
    // The accessor returns the interface; the cast gives null for any other class behind it.
    EXPECT_NE(dynamic_cast<PortalMotionPreference *>(&motion), nullptr);
}

TEST(Services, TheStoreWorksOnTheEnvironmentsFolderAndFetchesThroughOneFetcher)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    qputenv("HOLLYQUILL_DOSSIER", scratch.path().toUtf8());
    Services services;
    const bool inScratchMode = services.storage().isScratch(); // built on first use, from the environment
    // The storage already exists by now, so clearing the variable no longer changes its folder.
    qunsetenv("HOLLYQUILL_DOSSIER");
    EXPECT_TRUE(inScratchMode);
    EXPECT_EQ(&services.webFetcher(), &services.webFetcher());

    ListStore store(services.storeParts());
    const ListKeeper::Parts keeping = services.keeperParts(store);
    EXPECT_EQ(keeping.store, &store);
    EXPECT_EQ(keeping.files, &services.storage().files());
    EXPECT_EQ(keeping.images, &services.imageCache());
    // The reader is a callable, so this checks only that one was supplied.
    EXPECT_TRUE(keeping.readPictures);
    const PictureImport::Parts importing = services.importParts();
    EXPECT_TRUE(importing.resolve && importing.cutOut);
    EXPECT_TRUE(importing.readPictures);

    LocalHttpServer server;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    server.route("/p.png", LocalHttpServer::ok("image/png", png));
    QObject context;
    // Two levels: the outer optional is filled once the callback has run, the inner one only if
    // the fetch brought something back.
    std::optional<std::optional<PageScraper::Fetched>> result;
    importing.fetch(server.url("/p.png"), &context,
                [&](std::optional<PageScraper::Fetched> fetched) { result = std::move(fetched); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->data, png);
}

TEST(Services, TheEnvironmentNamesTheFolders)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Kept to be put back at the end, since other tests find their data folder through it.
    const QByteArray data = qgetenv("XDG_DATA_HOME");

    qputenv("HOLLYQUILL_DOSSIER", root.path().toUtf8() + "/brouillon");
    // Static and computed from the environment at the call, so the cases below need no Services
    // and see each change of the variables.
    const Storage::Settings scratch = Services::storageSettings();
    EXPECT_EQ(scratch.localFolder, root.path() + "/brouillon");
    EXPECT_TRUE(scratch.scratch);
    // A scratch folder gets no cloud root, which keeps trial lists out of the synchronised folder.
    EXPECT_TRUE(scratch.cloudRoot.isEmpty());

    qputenv("HOLLYQUILL_DOSSIER", ""); // empty counts as unset
    qputenv("XDG_DATA_HOME", root.path().toUtf8() + "/donnees");
    qputenv("HOLLYQUILL_NUAGE", root.path().toUtf8() + "/nuage");
    const Storage::Settings normal = Services::storageSettings();
    // The application's name is added to the data folder, whereas the scratch folder above is
    // taken exactly as given.
    EXPECT_EQ(normal.localFolder, root.path() + "/donnees/Hollyquill");
    EXPECT_FALSE(normal.scratch);
    EXPECT_EQ(normal.cloudRoot, root.path() + "/nuage");

    qunsetenv("HOLLYQUILL_NUAGE");
    EXPECT_EQ(Services::storageSettings().cloudRoot, QDir::home().filePath("Nextcloud"));
    qputenv("XDG_DATA_HOME", data);
    qunsetenv("HOLLYQUILL_DOSSIER");
}

TEST(Services, BackgroundWorkEndsBeforeTheServicesGo)
{
    // Work of Qt's own pool and of the application's.
    for (const bool own : {false, true}) {
        std::atomic<bool> ended = false;
        QString name;
        {
            Services services;
            QThreadPool *pool = own ? &services.workers() : QThreadPool::globalInstance();
            // Copied while the pool surely exists, as the message below is written after the
            // services have gone.
            name = pool->objectName();
            pool->start([&ended] {
                // Long enough for the block to close while the task still runs; the flag is then
                // true only if the destructor waited.
                QThread::msleep(150);
                ended = true;
            });
        }
        EXPECT_TRUE(ended) << name.toStdString();
    }
}

TEST(Services, QuittingDropsTheLearnedMasksPassUnderWay)
{
    // The model the build copied beside the programs; a forward pass takes a second or more of a core.
    const QImage picture(QStringLiteral(HOLLYQUILL_PHOTOS "/sheep.jpg"));
    ASSERT_FALSE(picture.isNull());
    // Starts out filled, so that finding it empty at the end proves mask() returned without an
    // answer, not merely that nothing was assigned.
    std::optional<SubjectMasker::Mask> answer = SubjectMasker::Mask{};
    std::atomic<bool> ended = false;
    {
        Services services;
        const LearnedMasker &learned = services.learnedMasker();
        ASSERT_TRUE(learned.warmUp()) << "run scripts/install-deps";
        services.workers().start([&] {
            answer = learned.mask(picture);
            ended = true;
        });
        // Destruction must meet a pass already under way; without this wait the services could go
        // before it starts.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return services.maskThreads().activeThreadCount() > 0; }));
    }
    // The services waited for the pass, which ended at its next step without an answer.
    EXPECT_TRUE(ended);
    EXPECT_FALSE(answer);
}

// Qt's raster painting splits large blends over its global pool and the GUI thread waits for the
// parts: pictures being read must leave that pool free, however many there are.
TEST(Services, PictureReadingLeavesQtsPaintingPoolFree)
{
    Services services;
    ListStore store(services.storeParts());
    const std::pair<const char *, PictureReading::Read> reads[] = {
        {"keeper", services.keeperParts(store).readPictures},
        {"import", services.importParts().readPictures},
    };
    for (const auto &[name, read] : reads) {
        // Starts at zero, so the readers block until the release below.
        QSemaphore held;
        std::atomic<int> started = 0;
        PictureReading::Readers readers;
        // Two more than Qt's pool runs at once by default: with 8 cores, 10 readers would fill its
        // 8 threads and the painting task would never start.
        for (int i = 0; i < QThread::idealThreadCount() + 2; ++i) {
            readers.push_back([&] {
                ++started;
                held.acquire();
                return QImage();
            });
        }
        QObject context;
        bool back = false;
        read(std::move(readers), &context, [&](const QList<QImage> &) { back = true; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return started > 0; })) << name;

        // Outside the stack, captured by nothing: Qt's pool hands tasks over under its own locks.
        static std::atomic<bool> painted;
        // Static, so it still holds true from the first round when the second one begins.
        painted = false;
        QThreadPool::globalInstance()->start([] { painted = true; }, 1); // as Qt's blends ask
        EXPECT_TRUE(TestSupport::waitUntil([] { return painted.load(); })) << name;

        // One permit for each reader, counting those still queued; with fewer, some would block
        // for good and the result would not come back.
        held.release(QThread::idealThreadCount() + 2);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return back; })) << name;
        // Lets the painting task end before the next round resets the flag it writes.
        QThreadPool::globalInstance()->waitForDone();
    }
}
