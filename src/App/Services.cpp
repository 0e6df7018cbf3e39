/*
 * Builds the application's long-lived objects on demand: an accessor tests its pointer, makes the
 * object on the first call and hands out the same one afterwards, with no lock, so calls belong to
 * one thread. An accessor that needs another object goes through that object's accessor, so a
 * whole chain can come up at once; the import parts, for example, bring up the fetcher, the
 * storage, the masks and the workers. Functions returning Parts fill a fresh bundle at each call
 * with pointers and closures into these shared objects, which must therefore outlive whoever holds
 * the bundle. The destructor drains the thread pools before the members go.
 */
#include "App/Services.h"

#include "App/FeedUpdateController.h"
#include "Export/PrintPanel.h"
#include "Export/SaveChooser.h"
#include "Import/ClipboardWatcher.h"
#include "Import/LearnedMaskKeeper.h"
#include "Import/WebFetcher.h"
#include "Model/ImageCache.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Platform/ClipboardSignals.h"
#include "Platform/Clock.h"
#include "Platform/CloudFolder.h"
#include "Platform/DbusPowerProfile.h"
#include "Platform/DesktopServices.h"
#include "Platform/DropFolder.h"
#include "Platform/GrabCutMasker.h"
#include "Platform/LearnedMasker.h"
#include "Platform/PortalMotionPreference.h"
#include "Platform/SoundOutput.h"
#include "Views/Motion/FrameClock.h"
#include "Support/Journal.h"
#include "Support/Langue.h"
#include "Support/Scheduler.h"
#include "Support/SerialQueue.h"
#include "Support/SheetVisibility.h"
#include "Support/SoundBoard.h"
#include "Support/WorkerPool.h"
#include "Views/Tutorial/Tutorial.h"

#include "BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <QSettings>

namespace {

// The user's "Hollyquill" INI settings file.
std::unique_ptr<QSettings> userSettings()
{
    // IniFormat makes this Hollyquill/Hollyquill.ini under the user's configuration folder: the
    // first name gives the folder, the second the file.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
                                       QStringLiteral("Hollyquill"));
}

} // namespace

// m_settings is declared before m_preferences, so it is already built when it is dereferenced
// here.
Services::Services()
    : m_settings(userSettings()), m_preferences(std::make_unique<Preferences>(*m_settings))
{
    SoundBoard::Board &board = SoundBoard::shared();
    board.setOutput(SoundOutput::audioDevice());
    // The board is shared by the whole process and can outlive the preferences: the QPointer turns
    // a late question into "no sound" instead of a read of a destroyed object.
    board.setSoundsOn([preferences = QPointer<Preferences>(m_preferences.get())] {
        return preferences && preferences->sounds();
    });
}

Services::~Services()
{
    // Work not begun is dropped: its results would come back to nobody. Cut-outs still running
    // write through the storage: they end first, without waiting for the learned mask's pass under way.
    if (m_learned)
        m_learned->stop();
    // clear() removes only the tasks still waiting, and waitForDone() then blocks until the
    // running ones return. A pool that was not asked for is null and skipped. The mask's threads
    // come last, since a worker may still be running the network on them.
    for (QThreadPool *pool : {m_workers.get(), m_looks.get(), m_readers.get(), m_maskThreads.get()}) {
        if (pool) {
            pool->clear();
            pool->waitForDone();
        }
    }
    // The global pool is not a member, so its tasks would otherwise go on while the objects they
    // use are destroyed.
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    // Built on references to m_clipboard and m_sessionEvents, so it goes while both still exist.
    m_clipboardWatcher.reset();
    SoundBoard::Board &board = SoundBoard::shared();
    // The board lives on after this object: the closure and the device given in the constructor
    // are taken back.
    board.setSoundsOn(nullptr);
    board.setOutput(nullptr);
}

QSettings &Services::settings()
{
    return *m_settings;
}

Preferences &Services::preferences()
{
    return *m_preferences;
}

PowerProfile &Services::powerProfile()
{
    if (!m_powerProfile)
        m_powerProfile = std::make_unique<DbusPowerProfile>();
    return *m_powerProfile;
}

MotionPreference &Services::motionPreference()
{
    if (!m_motionPreference)
        m_motionPreference = std::make_unique<PortalMotionPreference>();
    return *m_motionPreference;
}

SheetVisibility &Services::sheetVisibility()
{
    // powerProfile() builds the profile if needed; as an earlier member it also outlives the
    // object made on it here.
    if (!m_sheetVisibility)
        m_sheetVisibility = std::make_unique<SheetVisibility>(powerProfile());
    return *m_sheetVisibility;
}

Storage::Settings Services::storageSettings()
{
    Storage::Settings c;
    const QString scratch = qEnvironmentVariable("HOLLYQUILL_DOSSIER");
    // An unset variable and an empty one count alike. In scratch mode cloudRoot keeps its default,
    // so the cloud folder is not even looked up.
    if (!scratch.isEmpty()) {
        c.localFolder = scratch;
        c.scratch = true;
    } else {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // A data location of /home/user/.local/share gives /home/user/.local/share/Hollyquill. Qt
        // returns an empty string when it finds no location, and the temporary folder then takes
        // its place.
        c.localFolder = QDir(data.isEmpty() ? QDir::tempPath() : data).filePath(QStringLiteral("Hollyquill"));
        c.cloudRoot = CloudFolder::root();
    }
    return c;
}

void Services::relaunch()
{
    // Detached, so that the shell outlives this process; it is given the process id, by which it
    // can tell when this run has ended.
    QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        Langue::argumentsDeRelance(QCoreApplication::applicationFilePath(), QCoreApplication::applicationPid()));
    // exit, not quit: quit asks the windows to close, and the sheet window only hides.
    QCoreApplication::exit(0);
}

Storage &Services::storage()
{
    if (!m_storage) {
        m_clock = std::make_shared<SystemClock>();
        Storage::Parts parts;
        // The settings, the clock and the writer queue are declared before m_storage, so they are
        // still there while it is destroyed.
        parts.settings = m_settings.get();
        parts.clock = m_clock;
        parts.writer = &listWriter();
        m_storage = std::make_unique<Storage>(storageSettings(), std::move(parts));
    }
    return *m_storage;
}

ImageCache &Services::imageCache()
{
    // The closure asks for the images folder at each call instead of keeping a path, so a change
    // in the storage's folders can be followed. storage() itself runs now, so the storage exists
    // before the cache.
    if (!m_imageCache)
        m_imageCache = std::make_unique<ImageCache>(ImageCache::Parts{
            .imagesFolder = [&folders = storage().folders()] { return folders.images(); },
            .read = PictureReading::onWorkers(&workers())});
    return *m_imageCache;
}

WebFetcher &Services::webFetcher()
{
    if (!m_webFetcher)
        m_webFetcher = std::make_unique<WebFetcher>(workers());
    return *m_webFetcher;
}

ListStore::Parts Services::storeParts()
{
    ListStore::Parts parts;
    // Called for its effect: it fills m_scheduler, which would be copied as null below if nobody
    // had asked for the scheduler yet.
    scheduler();
    parts.scheduler = m_scheduler;
    parts.random = std::make_shared<SystemRandom>();
    return parts;
}

ListKeeper::Parts Services::keeperParts(ListStore &store)
{
    // The pieces below are borrowed from the storage, not owned: the keeper must end before both
    // the storage and store.
    Storage &files = storage();
    ListKeeper::Parts parts;
    parts.store = &store;
    parts.files = &files.files();
    parts.kept = &files.kept();
    parts.record = &files.record();
    parts.changes = &files.changes();
    parts.cloud = &files.cloud();
    parts.backups = &files.backups();
    parts.sweep = &files.sweep();
    parts.scratch = files.isScratch();
    parts.images = &imageCache();
    // Makes sure m_scheduler is set before it is copied, as in storeParts().
    scheduler();
    parts.scheduler = m_scheduler;
    parts.readPictures = PictureReading::onWorkers(&workers());
    return parts;
}

PictureImport::Parts Services::importParts()
{
    if (!m_masker)
        m_masker = std::make_shared<const GrabCutMasker>();
    // Fills m_learned, copied into the cut-out parts further down.
    learnedMasker();
    PictureImport::Parts parts;
    // When the fetcher is already gone, done is still called, with nothing, so that whoever asked
    // is not left waiting.
    parts.fetch = [fetcher = QPointer<WebFetcher>(&webFetcher())](const QUrl &url, QObject *context,
                                                                      PageScraper::FetchDone done) {
        if (fetcher)
            fetcher->fetchImage(url, context, std::move(done));
        else
            done(std::nullopt);
    };
    // Takes the fetch function set just above, so that one must be assigned first; the same holds
    // for saveImage and the cut-outs below.
    parts.resolve = ImageIntake::resolver(parts.fetch, workers());
    // Holds a plain pointer to the storage: the destructor waits for the pools before the storage
    // goes, which keeps it valid for cut-outs still running.
    parts.saveImage = [into = &storage()](const QByteArray &data, const QString &extension) {
        return into->saveImage(data, extension);
    };
    parts.cutOut = CutoutMaker::preparer(parts.saveImage, std::shared_ptr<const SubjectMasker>(m_learned),
                                         m_masker, workers());
    parts.readPictures = PictureReading::onWorkers(&workers());
    // Any value other than soon is passed on as a picture arriving now.
    parts.pictureComing = [keeper = &maskKeeper()](PictureImport::Coming coming) {
        if (coming == PictureImport::Coming::soon)
            keeper->pictureComing();
        else
            keeper->pictureArriving();
    };
    return parts;
}

LearnedMaskKeeper &Services::maskKeeper()
{
    if (!m_maskKeeper) {
        // m_learned must be set before it is copied into the parts.
        learnedMasker();
        m_maskKeeper = std::make_unique<LearnedMaskKeeper>(LearnedMaskKeeper::Parts{m_learned, &scheduler(), &workers()});
    }
    return *m_maskKeeper;
}

const LearnedMasker &Services::learnedMasker()
{
    if (!m_learned) {
        // A program in /opt/hq/bin gives /opt/hq/bin/../share/hollyquill/models/u2netp.onnx, which
        // cleanPath turns into /opt/hq/share/hollyquill/models/u2netp.onnx. A path from the
        // environment goes through cleanPath too.
        QString model = qEnvironmentVariable("HOLLYQUILL_MODELE");
        if (model.isEmpty())
            model = QDir(QCoreApplication::applicationDirPath())
                        .filePath(QStringLiteral("../share/hollyquill/models/u2netp.onnx"));
        m_learned = std::make_shared<const LearnedMasker>(
            LearnedMasker::Parts{QDir::cleanPath(model), &maskThreads(), &Journal::line});
    }
    return *m_learned;
}

// Returned as a shared pointer, so that a closure holding it, such as the one that opens links,
// keeps the object alive.
std::shared_ptr<DesktopServices> Services::desktopServices()
{
    if (!m_desktop)
        m_desktop = std::make_shared<LinuxDesktopServices>();
    return m_desktop;
}

Exporter::Parts Services::exportParts(ListStore &store, std::function<QWidget *()> window)
{
    Exporter::Parts parts;
    parts.store = &store;
    // Must come before the next line: m_clipboard is made together with the watcher and is null
    // until then.
    parts.clipboard = &clipboardWatcher();
    parts.putOnClipboard = [clipboard = m_clipboard.get()](QMimeData *data) { clipboard->put(data); };
    parts.images = &imageCache();
    parts.saveChooser = std::make_shared<DialogSaveChooser>(window);
    parts.printPanel = std::make_shared<DialogPrintPanel>(window);
    parts.shareChooser = std::make_shared<MenuShareChooser>();
    parts.desktop = desktopServices();
    parts.shareFolder = [] { return DropFolder::privateFolder(QStringLiteral("Hollyquill-Partage")); };
    // Moved only here, after the two dialogs have taken their copies; moved earlier, it would
    // leave them an empty function.
    parts.window = std::move(window);
    parts.queue = &exportQueue();
    return parts;
}

std::unique_ptr<UpdateController> Services::updateController(QWidget *window)
{
    // Not kept here: each call builds a new controller, which the caller owns.
    return std::make_unique<FeedUpdateController>(QUrl(QString::fromUtf8(BundleInfo::updateFeed)),
                                                  QByteArray(BundleInfo::updatePublicKey), window);
}

ClipboardWatcher &Services::clipboardWatcher()
{
    // One test stands for three objects: the counter and the session events are made with the
    // watcher, and before it, since it takes references to both.
    if (!m_clipboardWatcher) {
        m_clipboard = std::make_unique<SystemClipboardCounter>();
        m_sessionEvents = std::make_unique<DBusSessionEvents>();
        m_clipboardWatcher = std::make_unique<ClipboardWatcher>(*m_clipboard, *m_sessionEvents);
    }
    return *m_clipboardWatcher;
}

FrameClock &Services::frameClock()
{
    if (!m_frameClock)
        m_frameClock = std::make_unique<TimerFrameClock>();
    return *m_frameClock;
}

// Kept as a shared pointer because the Parts share its ownership, while other users take the plain
// reference returned here.
Scheduler &Services::scheduler()
{
    if (!m_scheduler)
        m_scheduler = std::make_shared<TimerScheduler>();
    return *m_scheduler;
}

Tutorial &Services::tutorial()
{
    if (!m_tutorial)
        m_tutorial = std::make_unique<Tutorial>(*m_settings, scheduler());
    return *m_tutorial;
}

QThreadPool &Services::workers()
{
    if (!m_workers)
        m_workers = WorkerPool::makeWorkers();
    return *m_workers;
}

QThreadPool &Services::looks()
{
    if (!m_looks)
        m_looks = WorkerPool::makeLooks();
    return *m_looks;
}

QThreadPool &Services::readers()
{
    if (!m_readers)
        m_readers = WorkerPool::makeReaders();
    return *m_readers;
}

// learnedMasker() asks for this pool, so it exists as soon as the mask does.
QThreadPool &Services::maskThreads()
{
    if (!m_maskThreads)
        m_maskThreads = WorkerPool::makeMaskThreads();
    return *m_maskThreads;
}

SerialQueue &Services::exportQueue()
{
    if (!m_exportQueue)
        m_exportQueue = std::make_unique<SerialQueue>("hq.exports");
    return *m_exportQueue;
}

SerialQueue &Services::backupQueue()
{
    if (!m_backupQueue)
        m_backupQueue = std::make_unique<SerialQueue>("hq.sauvegardes");
    return *m_backupQueue;
}

SerialQueue &Services::watchdogQueue()
{
    if (!m_watchdogQueue)
        m_watchdogQueue = std::make_unique<SerialQueue>("hq.watchdog");
    return *m_watchdogQueue;
}

// The destructor's body does not touch the queues: this one ends with the members, after the
// storage that was given it as its writer.
SerialQueue &Services::listWriter()
{
    if (!m_listWriter)
        m_listWriter = std::make_unique<SerialQueue>("hq.listes");
    return *m_listWriter;
}
