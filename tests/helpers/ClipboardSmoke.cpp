// On a real X server (run under xvfb-run): another process copies a picture with an HTML fragment
// around it, and with the magic wand on the clipboard watcher hands exactly one request, holding the
// picture alone, to the store. Usage: clipboard_smoke, or clipboard_smoke --copy (the copying process).
// Exit code 0 when the checks hold.
#include "Import/ClipboardWatcher.h"
#include "Import/PictureDecoder.h"
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Storage.h"
#include "Support/Scheduler.h"
#include "Support/SerialQueue.h"
#include "Support/WorkerPool.h"
#include "Platform/ClipboardSignals.h"
#include "Platform/Clock.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTextStream>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Runs two processes against one X clipboard and counts failed checks here instead of stopping, so
// a single run reports each mismatch before main turns the count into an exit code. main wires
// storage, cache, store and import behind a clipboard watcher, then starts its own executable
// again as the copier and waits for a request to come through. The fetch and resolve steps are
// replaced by lambdas, so no page is downloaded and the request ends in a local vector where it
// can be inspected. The watcher has to be running before the copier starts, and the copier has to
// stay alive until the checks are done.
int failures = 0;
void check(bool ok, const char *what)
{
    if (!ok) {
        QTextStream(stderr) << "échec : " << what << '\n';
        ++failures;
    }
}

// The copying process: owns the clipboard until its standard input closes.
int copy(int argc, char **argv)
{
    QApplication app(argc, argv);
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    // The clipboard takes ownership of the mime data, so it is allocated with new and not deleted
    // here.
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setData(
        QStringLiteral("text/html"),
        "<meta charset='utf-8'><img src=\"https://cdn.example/jouets/robot.png\" alt=\"Robot qui danse\">");
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);

    // The parent closing its end of the pipe makes read return 0, which ends the event loop. A
    // byte that does arrive is consumed and ignored.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    // Ends the process after a minute even if standard input stays open, so a stuck run leaves no
    // copier behind.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    // Qt::endl also flushes: the parent waits for a complete line, which would otherwise sit in
    // the buffer while the event loop runs.
    QTextStream(stdout) << "copié" << Qt::endl;
    // An X selection is served by its owner on request, so the picture can be pasted only while
    // this loop runs.
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Branches off before the private home and the QApplication are made: copy() builds its own
    // application object, and a process may hold only one.
    if (argc > 1 && std::string(argv[1]) == "--copy")
        return copy(argc, argv);

    // Nothing touches the real home.
    const std::optional<std::string> root = TestSupport::makePrivateHome("hollyquill-smoke");
    // Exit code 2 means the run could not be set up, as opposed to 1 for a failed check.
    if (!root)
        return 2;
    const std::string &r = *root;

    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QTextStream(stderr) << "échec : il faut un serveur X (xvfb-run)\n";
        return 2;
    }

    {
        // This block closes before the folder is removed below, so storage, settings and writer
        // are destroyed while their files still exist.
        Storage::Settings configuration;
        Storage::Parts storageParts;
        configuration.localFolder = QString::fromStdString(r + "/Hollyquill");
        QSettings settings(QString::fromStdString(r + "/settings.ini"), QSettings::IniFormat);
        storageParts.settings = &settings;
        storageParts.clock = std::make_shared<SystemClock>();
        // Handed over as a plain pointer, so it is declared before the storage and destroyed after
        // it.
        SerialQueue writer;
        storageParts.writer = &writer;
        Storage storage(configuration, storageParts);
        ImageCache cache({.imagesFolder = [&storage] { return storage.folders().images(); }, .read = PictureReading::atOnce()});

        // Declared before the import, whose resolve lambda keeps a reference to it.
        std::vector<ImageIntake::Request> requests;
        ListStore::Parts parts;
        parts.scheduler = std::make_shared<TimerScheduler>();
        parts.random = std::make_shared<SystemRandom>();
        ListStore store(parts);
        const std::unique_ptr<QThreadPool> workers = WorkerPool::makeWorkers();
        PictureImport::Parts importing;
        importing.fetch = [](const QUrl &, QObject *, PageScraper::FetchDone done) { done(std::nullopt); };
        // Records the request and never calls the done callback, so the import stays pending. The
        // busy count checked at the end relies on this.
        importing.resolve = [&requests](const ImageIntake::Request &request, QObject *,
                                        ImageIntake::ResolveDone) { requests.push_back(request); };
        importing.cutOut = CutoutMaker::preparer(
            [&storage](const QByteArray &data, const QString &extension) { return storage.saveImage(data, extension); },
            nullptr, nullptr, *workers);
        importing.readPictures = PictureReading::atOnce();
        TimerScheduler timers;
        PictureImport import(store, cache, timers, importing);

        SessionEvents awake; // no sleep or session change during the run
        SystemClipboardCounter clipboard;
        ClipboardWatcher watcher(clipboard, awake);
        watcher.onImage = [&import](const QMimeData *pasteboard) {
            import.importFrom(pasteboard, std::nullopt, ImageIntake::Option::imagesOnly);
        };
        watcher.wanted = true;
        watcher.update();
        check(watcher.isPolling(), "le guetteur ne surveille pas le presse-papiers");

        QProcess copier;
        // Forwards only the copier's error output to this run's; its standard output stays
        // readable here for the line that announces the copy.
        copier.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copier.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--copy")});
        check(copier.waitForStarted(10000), "le processus qui copie n'a pas démarré");
        check(TestSupport::waitUntil([&] { return copier.canReadLine(); }, 20000), "rien n'a été copié");

        check(TestSupport::waitUntil([&] { return !requests.empty(); }, 20000), "aucune demande n'est arrivée au magasin");
        // Every clipboard event queued by now is seen, and a further poll finds nothing new.
        QCoreApplication::processEvents();
        watcher.tick();
        watcher.tick();
        check(requests.size() == 1, "plus d'une demande pour une seule copie");
        if (!requests.empty()) {
            const ImageIntake::Request &request = requests.front();
            check(request.files.isEmpty(), "des fichiers dans la demande");
            // The HTML fragment also names an image address; it must not become a second source
            // beside the pasted picture.
            check(request.sources.size() == 1, "la demande n'a pas une seule source");
            // The copy travels undecoded to the worker that cuts it out; its header tells its size.
            const ImageIntake::PastedPicture *pasted =
                request.sources.empty() ? nullptr : std::get_if<ImageIntake::PastedPicture>(&request.sources.front());
            // Takes the size of the first candidate whose header can be read. Without a pasted
            // picture the loop runs over an empty list, the size stays unset, and an unset
            // optional never equals 48 × 32, so the check fails without dereferencing null.
            std::optional<QSize> size;
            for (const QByteArray &candidate : pasted ? pasted->candidates : QList<QByteArray>{}) {
                if (!size)
                    size = PictureDecoder::probe(candidate);
            }
            check(size == QSize(48, 32), "la source n'est pas l'image copiée");
            // The title comes from the alt text of the img tag that copy() puts in the fragment.
            check(request.hints.title == QStringLiteral("Robot qui danse"), "le titre du fragment manque");
        }
        check(store.busyCount() == 1, "l'import n'est pas compté");

        // End of file on the copier's standard input is its signal to quit. If it has not done so
        // within 10 s it is killed, and the last wait lets it be reaped before the QProcess is
        // destroyed.
        copier.closeWriteChannel();
        if (!copier.waitForFinished(10000))
            copier.kill();
        copier.waitForFinished(2000);
    }
    QDir(QString::fromStdString(r)).removeRecursively();
    if (failures == 0)
        QTextStream(stdout) << "ok\n";
    return failures == 0 ? 0 : 1;
}
