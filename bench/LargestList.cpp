// The largest list a list file may hold, and lists beyond it.
// - showGifts/N: N gifts (with N stickers) published into the open list of a sheet shown offscreen at
//   s = 1, then the frame that shows them painted; fitted against N, up to the most a list holds.
// - decode: reading the largest allowed list, and refusing the old 4 000-gift list (1.6 MB) and a
//   file one byte over the limit.
// - launch: the built application started on a scratch folder whose open list is the largest allowed
//   one, the old 4 000-gift one, or a sparse file of 3 GB: the first painted frame after the start, the
//   longest the GUI thread then went without answering (the journal's watchdog, over 0.3 s only), the
//   peak memory of the process, the time from SIGTERM to its end, and the room the copies set aside
//   take on the disk.
// - outlines: the application made in this process on a list at the limits (120 gifts, outlines of 500
//   points) whose outlines are smooth or jagged, with short or long texts: the time until every gift is
//   shown with its picture and the longest the GUI thread went without answering a 5 ms timer.
#include "App/Application.h"
#include "App/Services.h"
#include "BenchJournal.h"
#include "BenchLists.h"
#include "BenchParts.h"
#include "BenchSession.h"
#include "BenchSheet.h"
#include "Model/ImageCache.h"
#include "Model/ListCoding.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Support/WorkerPool.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/SheetScene.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <optional>
#include <iostream>
#include <sys/stat.h>

namespace {

// A cut-out picture: a coloured oval on a transparent ground.
QImage cutout(int i)
{
    QImage picture(900, 700, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((i * 37) % 360, 180, 220));
    p.drawEllipse(QRectF(40, 30, 820, 640));
    return picture;
}

// The gifts of the largest allowed list, the first n of them, with as many stickers.
WishList firstGifts(int n)
{
    WishList list = largestAllowedList();
    list.items.resize(std::size_t(n));
    list.stickers.resize(std::size_t(n));
    return list;
}

// The list of 4 000 gifts that once froze the sheet: short polygons, about 400 bytes a gift.
WishList oldListOf4000()
{
    WishList list = benchList(4000, 0);
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        list.items[i].imageFile = QStringLiteral("cadeau-%1.png").arg(i % 10);
        list.items[i].cutPolygon.resize(4);
        list.items[i].title = QStringLiteral("Cadeau %1").arg(i);
        list.items[i].price.clear();
        list.items[i].link.clear();
    }
    return list;
}

// An empty list, with ten pictures in the cache for the gifts to come.
struct Sheet : BenchSheet {
    Sheet()
        : BenchSheet(WishList::makeNew(),
                     [](ImageCache &images) {
                         for (int i = 0; i < 10; ++i)
                             images.insert(QStringLiteral("cadeau-%1.png").arg(i), cutout(i));
                     },
                     false)
    {
    }
};

void showGifts(benchmark::State &state)
{
    const int gifts = int(state.range(0));
    const WishList many = firstGifts(gifts);
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<Sheet>();
        state.ResumeTiming();
        sheet->store->commit(QStringLiteral("Coller"), AnimationSpec::none(), [&many](WishList &list) {
            list.items = many.items;
            list.stickers = many.stickers;
        });
        sheet->view->viewport()->repaint();
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(gifts);
}
BENCHMARK(showGifts)
    ->Arg(int(ListCoding::Limits::gifts) / 4)
    ->Arg(int(ListCoding::Limits::gifts) / 2)
    ->Arg(int(ListCoding::Limits::gifts) * 3 / 4)
    ->Arg(int(ListCoding::Limits::gifts))
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void decode(benchmark::State &state, const std::function<QByteArray()> &make)
{
    const QByteArray bytes = make();
    bool refused = false;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(ListCoding::decode(bytes));
        } catch (const ListCoding::TooLarge &) {
            refused = true;
        }
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK_CAPTURE(decode, largestAllowed, [] {
    return ListCoding::encode(largestAllowedList());
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, old4000Gifts, [] {
    return ListCoding::encode(oldListOf4000());
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, oneByteOver, [] {
    QByteArray bytes = ListCoding::encode(benchList(1, 0));
    return bytes.append(QByteArray(ListCoding::Limits::fileBytes + 1 - bytes.size(), ' '));
})->Unit(benchmark::kMillisecond);

// ---- The built application ------------------------------------------------------------------------

// The room the copies set aside in folder take on the disk, in MB.
double setAsideMB(const QString &folder)
{
    double bytes = 0;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("liste-illisible-*")}, QDir::Files)) {
        struct stat info {};
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &info) == 0)
            bytes += double(info.st_blocks) * 512;
    }
    return bytes / 1e6;
}

// sparseBytes: the open list's file made that long (a sparse file: the list, then a hole).
void launch(benchmark::State &state, const std::function<WishList()> &make, qint64 sparseBytes = 0)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const char *folder :
         {"home", "config", "data", "cache", "run", "tmp", "dossier/listes", "dossier/Découpages"})
        dir.mkpath(QString::fromUtf8(folder));
    QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const WishList list = make();
    for (int i = 0; i < 10; ++i)
        cutout(i).save(dir.filePath(QStringLiteral("dossier/Découpages/cadeau-%1.png").arg(i)));
    QFile file(dir.filePath("dossier/listes/" + ListCoding::uuidText(list.id) + ".json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ListCoding::encode(list)) < 0 ||
        (sparseBytes > 0 && !file.resize(sparseBytes))) {
        state.SkipWithError("the list could not be written");
        return;
    }
    file.close();
    QFile record(dir.filePath("dossier/etat.json"));
    record.open(QIODevice::WriteOnly);
    record.write(QJsonDocument(QJsonObject{{"listeOuverte", ListCoding::uuidText(list.id)}}).toJson());
    record.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::pair<const char *, const char *> folders[] = {
        {"HOME", "home"},           {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},  {"XDG_CACHE_HOME", "cache"},
        {"XDG_RUNTIME_DIR", "run"}, {"TMPDIR", "tmp"}};
    for (const auto &[name, folder] : folders)
        env.insert(QString::fromLatin1(name), dir.filePath(QString::fromLatin1(folder)));
    env.insert("HOLLYQUILL_DOSSIER", dir.filePath("dossier"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    double stall = 0, peak = 0, stop = 0;
    int run = 0;
    for (auto _ : state) {
        const QString journal = dir.filePath(QStringLiteral("journal-%1.txt").arg(run++));
        env.insert("HOLLYQUILL_JOURNAL", journal);
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProgram(QStringLiteral(HOLLYQUILL_BINARY));
        QElapsedTimer clock;
        clock.start();
        app.start();
        bool shown = false;
        while (!(shown =
                     BenchJournal::read(journal).value_or(QString()).contains(QStringLiteral("première image affichée"))) &&
               clock.elapsed() < 30000)
            QThread::msleep(5);
        const double firstFrame = clock.nsecsElapsed() / 1e9;
        // What the GUI thread does once the first frame is up: the gifts' looks, the watchdog's reports.
        QThread::msleep(1500);
        peak = BenchJournal::peakMemoryMB(app.processId());
        stall = BenchJournal::longestStall(journal);
        QElapsedTimer stopping;
        stopping.start();
        app.terminate();
        app.waitForFinished(10000);
        stop = stopping.nsecsElapsed() / 1e6;
        if (!shown) {
            state.SkipWithError("no first frame in the journal");
            break;
        }
        state.SetIterationTime(firstFrame);
    }
    state.counters["bytes"] = double(ListCoding::encode(list).size());
    state.counters["longest_stall_ms"] = stall * 1000;
    state.counters["peak_MB"] = peak;
    state.counters["stop_ms"] = stop;
    state.counters["set_aside_MB"] = setAsideMB(dir.filePath("dossier"));
}
BENCHMARK_CAPTURE(launch, largestAllowed, largestAllowedList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(launch, old4000Gifts, oldListOf4000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(launch, sparse3GB, [] { return benchList(1, 0); }, qint64(3) << 30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- In this process ------------------------------------------------------------------------------

void outlines(benchmark::State &state, Outlines kind, bool longTexts)
{
    if (!BenchSession::privateHome) {
        state.SkipWithError("no private home");
        return;
    }
    for (auto _ : state) {
        Services services;
        QDir().mkpath(services.storage().folders().images());
        for (int i = 0; i < 10; ++i)
            cutout(i).save(QDir(services.storage().folders().images()).filePath(QStringLiteral("cadeau-%1.png").arg(i)));
        const WishList list = outlinedList(kind, longTexts);
        services.storage().files().save(list);
        services.storage().record().set(list.id);
        services.storage().files().flush();
        double longest = 0;
        BenchSession::PaintCounter painted;
        std::cout << "launch on 120 " << (kind == Outlines::jagged ? "jagged" : "smooth") << " outlines"
                  << (longTexts ? ", long texts" : "") << ":\n";
        const std::unique_ptr<Application> app = BenchSession::launch(state, services, painted, longest);
        state.counters["longest_stall_ms"] = longest;
    }
}
BENCHMARK_CAPTURE(outlines, smooth, Outlines::smooth, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(outlines, jagged, Outlines::jagged, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(outlines, smoothLongTexts, Outlines::smooth, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(outlines, jaggedLongTexts, Outlines::jagged, true)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
