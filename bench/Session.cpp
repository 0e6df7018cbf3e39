// A person's session played on the whole application offscreen: a large photo pasted, five photos
// dropped, a title typed and saved, a switch to a 40-gift list and back, six pictured gifts added to the
// open list by another machine, PNG and PDF saves, the copied image and the wand's first switch. For each moment: the time until it is done and the longest the GUI thread went
// without answering a 5 ms timer. Figures only; nothing is asserted.
#include "App/Actions.h"
#include "App/Application.h"
#include "App/Commands.h"
#include "App/Services.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"
#include "BenchLists.h"
#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Storage.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

// Nothing of the bench may touch the real home: set before the application object exists.
const bool privateHome = [] {
    std::string root = "/tmp/hollyquill-session-XXXXXX";
    if (!::mkdtemp(root.data()))
        return false;
    for (const char *name : {"home", "config", "data", "cache", "runtime", "tmp", "dossier"})
        ::mkdir((root + "/" + name).c_str(), 0700);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    ::setenv("HOLLYQUILL_DOSSIER", (root + "/dossier").c_str(), 1);
    for (const char *name :
         {"HOLLYQUILL_JOURNAL", "HOLLYQUILL_NUAGE", "HOLLYQUILL_DEMO", "HOLLYQUILL_POSITIONS"})
        ::unsetenv(name);
    return true;
}();

// A photograph-like picture: soft gradients with fine grain, so that its JPEG is of a real size.
QByteArray photoJPEG(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int((unsigned(x * 7919 + y * 104729 + seed * 31) * 2654435761u) >> 28);
            line[x] = qRgb((x * 255 / width + grain * 3) & 255, (y * 255 / height + seed * 40) & 255,
                           ((x + y) * 128 / (width + height) + grain * 5) & 255);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv((seed * 67) % 360, 200, 230));
    painter.drawEllipse(QRectF(width * 0.3, height * 0.25, width * 0.4, height * 0.5));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

// The 40-gift list, saved with a cut-out picture for each gift, not opened.
WishList saveFortyGiftList(Storage &storage)
{
    const WishList list = benchList(40, 10);
    QDir().mkpath(storage.imagesFolder());
    for (int i = 0; i < int(list.items.size()); ++i) {
        // A cut-out: a photograph inside an oval, transparent around it.
        QImage photo;
        photo.loadFromData(photoJPEG(900, 700, i + 10), "JPEG");
        QImage picture(photo.size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(photo);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(30, 20, 840, 660));
        painter.end();
        picture.save(QDir(storage.imagesFolder()).filePath(list.items[size_t(i)].imageFile));
    }
    storage.save(list);
    return list;
}

// Another machine adds gifts to a list: their 1400-pixel pictures and the list file, newly dated.
void addElsewhere(Storage &storage, WishList list, int gifts)
{
    storage.flush(); // this copy's own writes first
    const WishList added = benchList(gifts, 20);
    for (int i = 0; i < gifts; ++i) {
        WishItem gift = added.items[size_t(i)];
        QImage picture;
        picture.loadFromData(photoJPEG(1400, 1050, i + 60), "JPEG");
        picture.save(QDir(storage.imagesFolder()).filePath(gift.imageFile));
        list.items.push_back(gift);
    }
    QFile file(storage.listPath(list.id));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ListCoding::encode(list));
    file.close();
    file.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC), QFileDevice::FileModificationTime);
}

struct Figures {
    double doneMs = 0;
    double stallMs = 0;
};

// Runs start from the event loop, then turns the loop until done() holds (or a minute passed);
// a 5 ms timer measures the longest gap between two of its ticks meanwhile.
Figures play(const std::function<void()> &start, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    QEventLoop loop;
    double doneMs = -1;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > 60000) {
            doneMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    clock.start();
    ticker.start();
    check.start();
    QTimer::singleShot(0, [&] { start(); });
    loop.exec();
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - lastTick);
    return {doneMs, longest / 1e6};
}

// Counts the paint events of the sheet's view, so that a moment can wait for the frame showing it.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Answers Qt's save dialog with path as soon as it shows.
void answerSaveDialog(const QString &path)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept();
        poll->deleteLater();
    });
    poll->start();
}

bool clipboardHasPNG()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QStringLiteral("image/png"));
}

void report(benchmark::State &state, const char *name, const Figures &figures, double &longest)
{
    state.counters[std::string(name) + "_done_ms"] = figures.doneMs;
    state.counters[std::string(name) + "_stall_ms"] = figures.stallMs;
    longest = std::max(longest, figures.stallMs);
    std::cout << "  " << name << ": done " << figures.doneMs << " ms, longest stall " << figures.stallMs
              << " ms\n";
}

void BM_Session(benchmark::State &state)
{
    if (!privateHome) {
        state.SkipWithError("no private home");
        return;
    }
    QTemporaryDir scratch;
    const QByteArray pasted = photoJPEG(4000, 2667, 1);
    QList<QUrl> dropped;
    for (int i = 0; i < 5; ++i) {
        const QString path = scratch.filePath(QStringLiteral("photo_%1.jpg").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(photoJPEG(3000, 2000, i + 2));
        dropped << QUrl::fromLocalFile(path);
    }
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
              QStringLiteral("Hollyquill"))
        .setValue(QStringLiteral("tutoVu"), true);

    for (auto _ : state) {
        Services services;
        const WishList forty = saveFortyGiftList(services.storage());
        const WishList start = WishList::makeNew();
        services.storage().save(start);
        services.storage().setCurrentID(start.id);
        Application app(services);
        app.didFinishLaunching();
        ListStore &store = app.sheet().store();
        play([] {}, [&] { return app.sheet().window() && app.sheet().window()->isVisible(); });
        const QUuid home = store.list().id;
        const auto giftsAtLeast = [&store](std::size_t n) {
            return [&store, n] { return store.list().items.size() >= n && store.busyCount() == 0; };
        };
        double longest = 0;
        std::cout << "session moments:\n";

        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/jpeg"), pasted);
        QGuiApplication::clipboard()->setMimeData(mime);
        std::size_t gifts = store.list().items.size();
        report(state, "paste", play([&] { app.commands().pasteImage(); }, giftsAtLeast(gifts + 1)), longest);

        gifts = store.list().items.size();
        report(state, "drop",
               play(
                   [&] {
                       QMimeData drop;
                       drop.setUrls(dropped);
                       app.sheet().pictures().importFrom(&drop, Point{200, 300}, ImageIntake::Option::allowPromises);
                   },
                   giftsAtLeast(gifts + 5)),
               longest);

        // A typed title, saved once the autosave wait is over.
        report(state, "edit_autosave",
               play([&] { store.setText(ListStore::ListText::title, QStringLiteral("Ma liste au père Noël")); },
                    [&store] { return store.base() == store.list(); }),
               longest);

        // A switch is done once a frame was painted after the new list became the open one.
        PaintCounter painted;
        app.sheet().window()->findChild<QGraphicsView *>()->viewport()->installEventFilter(&painted);
        const auto opened = [&store, &painted](const QUuid &id) {
            auto seenAt = std::make_shared<std::optional<int>>();
            return [&store, &painted, id, seenAt] {
                if (!*seenAt && store.list().id == id && store.busyCount() == 0)
                    *seenAt = painted.paints;
                return *seenAt && painted.paints > **seenAt;
            };
        };
        report(state, "switch_to_40", play([&] { store.openList(forty.id); }, opened(forty.id)), longest);
        report(state, "switch_back", play([&] { store.openList(home); }, opened(home)), longest);

        // Another machine adds six pictured gifts to the open list: done once a frame shows them.
        const std::size_t before = store.list().items.size();
        addElsewhere(services.storage(), store.list(), 6);
        const auto shown = [&store, &painted, before, seenAt = std::make_shared<std::optional<int>>()] {
            if (!*seenAt && store.list().items.size() >= before + 6 && store.busyCount() == 0)
                *seenAt = painted.paints;
            return *seenAt && painted.paints > **seenAt;
        };
        report(state, "sync_six_pictures", play([&] { store.syncFromDisk(); }, shown), longest);

        const QString png = scratch.filePath(QStringLiteral("liste.png"));
        const QString pdf = scratch.filePath(QStringLiteral("liste.pdf"));
        const auto written = [](const QString &path) {
            return [path] { return QFileInfo(path).size() > 0; };
        };
        answerSaveDialog(png);
        report(state, "save_png", play([&] { app.commands().savePNG(); }, written(png)), longest);
        answerSaveDialog(pdf);
        report(state, "save_pdf", play([&] { app.commands().savePDF(); }, written(pdf)), longest);

        QGuiApplication::clipboard()->clear();
        report(state, "copy_image", play([&] { app.commands().copyListImage(); }, clipboardHasPNG), longest);

        const auto framePainted = [&painted] {
            return [&painted, from = std::make_shared<std::optional<int>>()] {
                if (!*from)
                    *from = painted.paints;
                return painted.paints > **from;
            };
        };
        report(state, "wand_first_switch", play([&] { app.actions().magic->trigger(); }, framePainted()),
               longest);
        // The same once more, off then on: what the first switch costs more than any other.
        app.actions().magic->trigger();
        report(state, "wand_second_switch", play([&] { app.actions().magic->trigger(); }, framePainted()),
               longest);
        state.counters["longest_stall_ms"] = longest;
        std::cout << "  longest stall: " << longest << " ms\n";
        QGuiApplication::clipboard()->clear();
    }
}
BENCHMARK(BM_Session)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
