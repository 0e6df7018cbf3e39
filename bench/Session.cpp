// A person's session played on the whole application offscreen: a large photo pasted, five photos
// dropped, a title typed and saved, a switch to a 40-gift list and back, six pictured gifts added to the
// open list by another machine, PNG and PDF saves, the copied image and the wand's first switch. Then a
// full sheet of 60 photographs: the application launched on it, and a switch to it and back. For each
// moment: the time until it is done and the longest the GUI thread went without answering a 5 ms timer.
// Figures only; nothing is asserted.
#include "App/Actions.h"
#include "App/Application.h"
#include "App/Commands.h"
#include "App/Services.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"
#include "BenchLists.h"
#include "BenchPhotos.h"
#include "BenchSession.h"
#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Storage.h"
#include "Views/Sheet/SheetScene.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsObject>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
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

using namespace BenchSession;

// The 40-gift list, saved with a cut-out picture for each gift, not opened.
WishList saveFortyGiftList(Storage &storage)
{
    const WishList list = benchList(40, 10);
    QDir().mkpath(storage.folders().images());
    for (int i = 0; i < int(list.items.size()); ++i) {
        // A cut-out: a photograph inside an oval, transparent around it.
        QImage photo;
        photo.loadFromData(BenchPhotos::photoJPEG(900, 700, i + 10), "JPEG");
        QImage picture(photo.size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(photo);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(30, 20, 840, 660));
        painter.end();
        picture.save(QDir(storage.folders().images()).filePath(list.items[size_t(i)].imageFile));
    }
    storage.files().save(list);
    return list;
}

// Another machine adds gifts to a list: their 1400-pixel pictures and the list file, newly dated.
void addElsewhere(Storage &storage, WishList list, int gifts)
{
    storage.files().flush(); // this copy's own writes first
    const WishList added = benchList(gifts, 20);
    for (int i = 0; i < gifts; ++i) {
        WishItem gift = added.items[size_t(i)];
        QImage picture;
        picture.loadFromData(BenchPhotos::photoJPEG(1400, 1050, i + 60), "JPEG");
        picture.save(QDir(storage.folders().images()).filePath(gift.imageFile));
        list.items.push_back(gift);
    }
    QFile file(storage.folders().listPath(list.id));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ListCoding::encode(list));
    file.close();
    file.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC), QFileDevice::FileModificationTime);
}

// Answers Qt's save dialog with path as soon as it shows, typed in its name field as a person would
// (a dialog shown again has the field focused, and selectFile() leaves a focused field as it is).
void answerSaveDialog(const QString &path)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return;
        name->setText(path);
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

void BM_Session(benchmark::State &state)
{
    if (!privateHome) {
        state.SkipWithError("no private home");
        return;
    }
    QTemporaryDir scratch;
    const QByteArray pasted = BenchPhotos::photoJPEG(4000, 2667, 1);
    QList<QUrl> dropped;
    for (int i = 0; i < 5; ++i) {
        const QString path = scratch.filePath(QStringLiteral("photo_%1.jpg").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(BenchPhotos::photoJPEG(3000, 2000, i + 2));
        dropped << QUrl::fromLocalFile(path);
    }
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
              QStringLiteral("Hollyquill"))
        .setValue(QStringLiteral("tutoVu"), true);

    for (auto _ : state) {
        Services services;
        const WishList forty = saveFortyGiftList(services.storage());
        const WishList start = WishList::makeNew();
        services.storage().files().save(start);
        services.storage().record().set(start.id);
        Application app(services);
        app.didFinishLaunching();
        ListStore &store = app.sheet().store();
        play([] {}, [&] {
            return app.sheet().window() && app.sheet().window()->isVisible() && app.sheet().keeper().listArrived();
        });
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
                    [&app, &store] { return app.sheet().keeper().base() == store.list(); }),
               longest);

        // A switch is done once a frame was painted after the new list became the open one with every gift shown.
        PaintCounter painted;
        app.sheet().window()->findChild<QGraphicsView *>()->viewport()->installEventFilter(&painted);
        const auto opened = [&app, &painted](const QUuid &id) { return shownWhole(app, painted, id); };
        report(state, "switch_to_40", play([&] { app.sheet().keeper().openList(forty.id); }, opened(forty.id)), longest);
        report(state, "switch_back", play([&] { app.sheet().keeper().openList(home); }, opened(home)), longest);

        // Another machine adds six pictured gifts to the open list: done once a frame shows them.
        const std::size_t before = store.list().items.size();
        addElsewhere(services.storage(), store.list(), 6);
        const auto shown = [&app, &store, &painted, before, seenAt = std::make_shared<std::optional<int>>()] {
            if (!*seenAt && store.list().items.size() >= before + 6 && store.busyCount() == 0
                && app.sheet().scene().showsEveryGift())
                *seenAt = painted.paints;
            return *seenAt && painted.paints > **seenAt;
        };
        report(state, "sync_six_pictures", play([&] { app.sheet().keeper().syncFromDisk(); }, shown), longest);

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

// ---- A full sheet of photographs ------------------------------------------------------------------

// Launched on 60 photographs (1400 × 1050 JPEG, one a gift), then a switch to another list and back.
void BM_LaunchOnPhotographs(benchmark::State &state)
{
    for (auto _ : state) {
        Services services;
        const WishList other = WishList::makeNew();
        services.storage().files().save(other);
        const WishList photos = BenchPhotos::savePhotographList(services.storage(), 60);
        services.storage().record().set(photos.id);
        double longest = 0;
        PaintCounter painted;
        std::cout << "launch on 60 photographs:\n";
        const std::unique_ptr<Application> app = launch(state, services, painted, longest);
        report(state, "switch_away", play([&] { app->sheet().keeper().openList(other.id); }, shownWhole(*app, painted, other.id)),
               longest);
        report(state, "switch_back_to_60",
               play([&] { app->sheet().keeper().openList(photos.id); }, shownWhole(*app, painted, photos.id)), longest);
        state.counters["peak_MB"] = peakResidentMB();
        state.counters["longest_stall_ms"] = longest;
        std::cout << "  longest stall: " << longest << " ms, peak memory " << peakResidentMB() << " MB\n";
    }
}

// Launched on a list of two gifts, then a switch to 60 photographs never read before, and back.
void BM_SwitchToPhotographs(benchmark::State &state)
{
    for (auto _ : state) {
        Services services;
        const WishList photos = BenchPhotos::savePhotographList(services.storage(), 60);
        const WishList small = BenchPhotos::savePhotographList(services.storage(), 2);
        services.storage().record().set(small.id);
        double longest = 0;
        PaintCounter painted;
        std::cout << "switch to 60 photographs:\n";
        const std::unique_ptr<Application> app = launch(state, services, painted, longest);
        report(state, "switch_to_60", play([&] { app->sheet().keeper().openList(photos.id); }, shownWhole(*app, painted, photos.id)),
               longest);
        state.counters["open_rss_MB"] = residentMB();
        report(state, "switch_back", play([&] { app->sheet().keeper().openList(small.id); }, shownWhole(*app, painted, small.id)),
               longest);
        report(state, "switch_to_60_again",
               play([&] { app->sheet().keeper().openList(photos.id); }, shownWhole(*app, painted, photos.id)), longest);
        state.counters["longest_stall_ms"] = longest;
        std::cout << "  longest stall: " << longest << " ms, memory with the 60 open " << residentMB() << " MB\n";
    }
}

} // namespace

BENCHMARK(BM_LaunchOnPhotographs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchToPhotographs)->Iterations(1)->Unit(benchmark::kMillisecond);
