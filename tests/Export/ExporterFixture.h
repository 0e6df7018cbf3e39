/*
 * Gives the export tests a real Exporter on a sample list, with fakes in place of the save
 * chooser, print panel, share chooser and desktop. SetUp opens the list, sends the store's toasts
 * to the log and builds the exporter from parts(). The exporter asks the fakes, renders through
 * the hook in parts() and hands its results back through the event loop, which finish() keeps
 * running until the exporter is idle. Tests steer a run by changing the fakes' answers,
 * renderFails or beforeRender before they ask for an export.
 */
#pragma once

#include "../Model/ListStoreFixture.h"
#include "Export/ExportPage.h"
#include "Export/Exporter.h"
#include "Export/PrintPanel.h"
#include "Export/SaveChooser.h"
#include "Import/ClipboardWatcher.h"
#include "Platform/ClipboardSignals.h"
#include "Platform/DesktopServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPrinter>
#include <QStringList>
#include <QThread>

// Every fake writes what happens to one shared log, so tests can check the order of events.
using EventLog = std::shared_ptr<QStringList>;

struct FakeSaveChooser final : SaveChooser {
    EventLog log;
    // Empty stands for a cancelled chooser.
    std::optional<QString> answer;
    QString proposed;
    std::optional<QString> ask(const QString &proposedName, const QString &extension) override
    {
        proposed = proposedName;
        *log << QStringLiteral("ask ") + extension;
        return answer;
    }
};

// Accepts and sends the job to a PDF file.
struct FakePrintPanel final : PrintPanel {
    EventLog log;
    QString output;
    QPageSize paper = QPageSize(QPageSize::A4);
    bool accept = true;
    QString docName;
    bool exec(QPrinter &printer) override
    {
        *log << QStringLiteral("panel");
        // Read at the moment the panel opens, so the name is seen only if the exporter set it
        // before.
        docName = printer.docName();
        // The printer is pointed at the file even when accept is false, so a test can check that a
        // cancelled job writes nothing there.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setPageSize(paper);
        return accept;
    }
};

struct FakeShareChooser final : ShareChooser {
    EventLog log;
    std::vector<ShareRequest> requests;
    bool show(const ShareRequest &request) override
    {
        *log << QStringLiteral("chooser");
        requests.push_back(request);
        return true;
    }
    void close() override { *log << QStringLiteral("chooser closed"); }
};

struct SpyDesktop final : DesktopServices {
    EventLog log;
    bool mail = true;
    // The callback is dropped, so nothing that depends on it happens in these tests.
    void reveal(const QString &file, std::function<void()>) override { *log << QStringLiteral("reveal ") + file; }
    bool canCompose() override { return mail; }
    bool compose(const QString &body, const QString &attachment) override
    {
        *log << QStringLiteral("compose ") + attachment + QLatin1Char(' ') + body;
        return true;
    }
    bool open(const QString &file) override
    {
        *log << QStringLiteral("open ") + file;
        return true;
    }
    void openLink(const QUrl &address, std::function<void()>) override
    {
        *log << QStringLiteral("link ") + address.toString();
    }
};

// An exporter on a store of the sample list, with fakes for every panel and desktop service.
struct ExporterFixture : StoreFixture {
    EventLog log = std::make_shared<QStringList>();
    QTemporaryDir out;
    SystemClipboardCounter counter;
    SessionEvents sessionEvents;
    // Built from the two members above, which must therefore stay declared before it.
    ClipboardWatcher watcher{counter, sessionEvents};
    std::shared_ptr<FakeSaveChooser> chooser = std::make_shared<FakeSaveChooser>();
    std::shared_ptr<FakePrintPanel> panel = std::make_shared<FakePrintPanel>();
    std::shared_ptr<FakeShareChooser> shareChooser = std::make_shared<FakeShareChooser>();
    std::shared_ptr<SpyDesktop> desktop = std::make_shared<SpyDesktop>();
    // Read anew through a lambda each time the exporter asks, so a test may change or empty it
    // after SetUp.
    std::optional<QString> shareFolder;
    // A plain bool that the render hook may read on the export thread: change it only while no
    // export is under way.
    bool renderFails = false;
    std::function<void()> beforeRender; // run where the page is rendered, before it is logged
    QStringList lines; // journal
    // Declared before the exporter, which holds a bare pointer to it, so that it is destroyed
    // after it.
    SerialQueue exports; // the exporter's thread
    std::unique_ptr<Exporter> exporter;

    void SetUp() override
    {
        StoreFixture::SetUp();
        chooser->log = panel->log = shareChooser->log = desktop->log = log;
        shareFolder = out.filePath(QStringLiteral("partage"));
        QDir().mkpath(*shareFolder);
        WishList list = sampleList();
        // The slash is there to show how names for files and print jobs are made from a title.
        list.title = QStringLiteral("Mes cadeaux / 2024");
        open(list);
        // Connected after the list is opened, so a toast raised by the opening itself would not
        // reach the log.
        QObject::connect(store.get(), &ListStore::toastChanged,
                         [this](const std::optional<ListStore::Toast> &toast, const AnimationSpec &) {
                             // An empty value means the toast went away, which is not logged.
                             if (toast)
                                 *log << QStringLiteral("toast ") + toast->text;
                         });
        exporter = std::make_unique<Exporter>(parts());
    }

    void TearDown() override
    {
        // The exporter holds bare pointers to the store and the images, so it goes before the base
        // fixture is torn down.
        exporter.reset();
        StoreFixture::TearDown();
    }

    // Kept apart from SetUp so that a test can take the same parts, change one and build its own
    // exporter.
    Exporter::Parts parts()
    {
        Exporter::Parts s;
        s.store = store.get();
        s.clipboard = &watcher;
        s.putOnClipboard = [this](QMimeData *data) { counter.put(data); };
        s.images = &images;
        s.render = [this](const WishList &list, double k) -> std::optional<QImage> {
            if (beforeRender)
                beforeRender();
            // From the export thread it is posted to the test's thread, which writes the log meanwhile; it
            // still lands before the result.
            const QString line = QStringLiteral("render ") + QString::number(k);
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                *log << line;
            else
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [log = log, line] { *log << line; }, Qt::QueuedConnection);
            // Checked after the line is logged, so a failed render still leaves its "render" line,
            // and tests can tell it from a render that was not asked.
            if (renderFails)
                return std::nullopt;
            // No picture source is given, so gifts are drawn here as ones whose picture is
            // missing.
            return ExportPage::render(list, k, {});
        };
        s.saveChooser = chooser;
        s.printPanel = panel;
        s.shareChooser = shareChooser;
        s.desktop = desktop;
        s.shareFolder = [this] { return shareFolder; };
        s.journal = [this](const QString &line) { lines << line; };
        s.queue = &exports;
        return s;
    }

    QString outPath(const QString &name) const { return out.filePath(name); }

    // Lets the exports asked so far finish and hand their results back (a minute at most, so that a
    // stuck worker fails the test instead of hanging it).
    void finish() { finish(*exporter); }
    static void finish(Exporter &exporting)
    {
        const QDeadlineTimer limit(60000);
        while (exporting.isBusy() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // A failure here leaves finish() only; the calling test goes on to its own checks.
        ASSERT_FALSE(exporting.isBusy());
    }
};
