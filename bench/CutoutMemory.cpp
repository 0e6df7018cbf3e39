// The learned mask's memory and the pastes it serves. IdleResident starts the built application on an empty
// list with a private home and reads its resident memory each second until it has been left alone for
// the given seconds (75 by default), with the model and without one (HOLLYQUILL_MODELE naming none).
// PasteMoments plays pastes on the whole application offscreen, the time from the paste command to the
// gift placed: the first as soon as the window shows (the network not set up yet), one while the
// network is ready, and one right after the network was let go; with the resident memory before any
// paste, with the network ready, and once it was let go. With 1 as argument it then leaves the
// application alone until the keeper lets the network go by itself, and reports how long after the last
// gift that took. Figures only; nothing is asserted.
#include "App/Application.h"
#include "App/Commands.h"
#include "App/Services.h"
#include "App/SheetApp.h"
#include "App/SheetWindow.h"
#include "BenchJournal.h"
#include "BenchSession.h"
#include "Model/ListKeeper.h"
#include "Model/ListStore.h"
#include "Model/PictureImport.h"
#include "Model/Storage.h"
#include "Platform/LearnedMasker.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <iostream>

namespace {

using namespace BenchSession;

// The process's resident memory now, in MB; 0 once it is gone.
double residentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression resident(QStringLiteral("VmRSS:\\s+([0-9]+) kB"));
    const QRegularExpressionMatch match = resident.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

void BM_IdleResident(benchmark::State &state, bool withModel)
{
    const int seconds = std::getenv("HOLLYQUILL_BENCH_IDLE_S") ? std::atoi(std::getenv("HOLLYQUILL_BENCH_IDLE_S")) : 75;
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const char *folder : {"home", "config", "data", "cache", "run", "tmp", "dossier"})
        dir.mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.insert("TMPDIR", dir.filePath("tmp"));
    env.insert("HOLLYQUILL_DOSSIER", dir.filePath("dossier"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("HOLLYQUILL_JOURNAL");
    if (withModel)
        env.remove("HOLLYQUILL_MODELE");
    else
        env.insert("HOLLYQUILL_MODELE", "/nonexistent/u2netp.onnx");
    double most = 0, last = 0;
    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProgram(QStringLiteral(HOLLYQUILL_BINARY));
        app.start();
        app.waitForStarted();
        std::cout << (withModel ? "with the model" : "without a model") << ", resident MB each 5 s:";
        for (int s = 1; s <= seconds; ++s) {
            QThread::sleep(1);
            last = residentOf(app.processId());
            most = std::max(most, last);
            if (s % 5 == 0)
                std::cout << ' ' << int(last);
        }
        std::cout << '\n';
        state.counters["peak_MB"] = BenchJournal::peakMemoryMB(app.processId());
        app.terminate();
        app.waitForFinished(10000);
    }
    state.counters["resident_MB"] = last;
    state.counters["most_MB"] = most;
}

QByteArray photoBytes()
{
    const QImage photo = QImage(QStringLiteral(HOLLYQUILL_BENCH_PHOTOS "/squirrel.jpg"))
                             .scaled(3000, 2000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 90);
    return bytes;
}

void BM_PasteMoments(benchmark::State &state)
{
    if (!privateHome) {
        state.SkipWithError("no private home");
        return;
    }
    const QByteArray pasted = photoBytes();
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Hollyquill"),
              QStringLiteral("Hollyquill"))
        .setValue(QStringLiteral("tutoVu"), true);
    for (auto _ : state) {
        Services services;
        const WishList start = WishList::makeNew();
        services.storage().files().save(start);
        services.storage().record().set(start.id);
        Application app(services);
        app.didFinishLaunching();
        ListStore &store = app.sheet().store();
        play([] {}, [&] {
            return app.sheet().window() && app.sheet().window()->isVisible() && app.sheet().keeper().listArrived();
        });
        const LearnedMasker &learned = services.learnedMasker();
        const auto paste = [&](const char *name) {
            auto *mime = new QMimeData;
            mime->setData(QStringLiteral("image/jpeg"), pasted);
            QGuiApplication::clipboard()->setMimeData(mime);
            const std::size_t gifts = store.list().items.size();
            double longest = 0;
            report(state, name, play([&] { app.commands().pasteImage(); }, [&] {
                       return store.list().items.size() > gifts && store.busyCount() == 0;
                   }), longest);
        };
        state.counters["before_MB"] = residentMB();
        paste("first_paste");
        play([] {}, [&] { return learned.isReady(); });
        paste("ready_paste");
        state.counters["ready_MB"] = residentMB();
        learned.letGo();
        state.counters["let_go_MB"] = residentMB();
        paste("after_let_go_paste");
        if (state.range(0) == 1) {
            QElapsedTimer idle;
            idle.start();
            while (learned.isReady() && idle.elapsed() < 150000)
                play([] {}, [&] { return !learned.isReady(); }); // a minute at most each
            state.counters["let_go_after_s"] = idle.elapsed() / 1000.0;
            play([] {}, [] { return false; }); // up to a minute more, for the memory to settle
            state.counters["left_alone_MB"] = residentMB();
        }
        state.counters["peak_MB"] = peakResidentMB();
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_IdleResident, withModel, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleResident, withoutModel, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PasteMoments)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
