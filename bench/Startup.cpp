// Start-up of the built application, from the process being started to the first frame that shows
// every gift with its picture (read from the journal's clock): on a list of 40 gifts with small
// pictures, and on a full sheet of 60 photographs (1400 × 1050 JPEG, one a gift). Also reports the
// first painted frame, the part from the journal's first line to the whole sheet, the longest stall the
// journal's watchdog saw (over 0.3 s only) and the peak memory of the process once the sheet is whole.
#include "BenchJournal.h"
#include "BenchLists.h"
#include "BenchParts.h"
#include "BenchPhotos.h"
#include "Model/Storage.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// A scratch folder holding a 40-gift list, open, with a small picture for each gift.
void fortySmallPictures(const QString &folder)
{
    Storage::Settings configuration;
    Storage::Parts storageParts;
    configuration.localFolder = folder;
    configuration.scratch = true;
    BenchParts::fillStorage(storageParts, QDir(folder).filePath(QStringLiteral("reglages.ini")));
    Storage storage(configuration, storageParts);
    const WishList list = benchList(40, 0);
    QDir().mkpath(storage.folders().images());
    for (int i = 0; i < int(list.items.size()); ++i) {
        QImage picture(480, 360, QImage::Format_ARGB32);
        picture.fill(QColor::fromHsv((i * 37) % 360, 180, 220));
        picture.save(QDir(storage.folders().images()).filePath(list.items[size_t(i)].imageFile));
    }
    storage.files().save(list);
    storage.record().set(list.id);
    storage.files().flush();
}

// The journal time of the first line containing text, once there.
std::optional<double> journalTime(const QString &journal, const QString &text)
{
    for (const QString &line : BenchJournal::read(journal).value_or(QString()).split(QLatin1Char('\n'))) {
        if (line.contains(text))
            return line.section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return std::nullopt;
}

void startToWholeSheet(benchmark::State &state, const std::function<void(const QString &)> &fill)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const char *folder : {"home", "config", "data", "cache", "run", "tmp", "dossier"})
        dir.mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fill(dir.filePath("dossier"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.insert("TMPDIR", dir.filePath("tmp"));
    env.insert("HOLLYQUILL_DOSSIER", dir.filePath("dossier"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString whole = QStringLiteral("feuille entière affichée");
    double toFirstFrame = 0, fromFirstLine = 0, toFirstLine = 0, stall = 0, peak = 0;
    int run = 0;
    for (auto _ : state) {
        const QString journal = dir.filePath(QStringLiteral("journal-%1.txt").arg(run++));
        env.insert("HOLLYQUILL_JOURNAL", journal);
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProgram(QStringLiteral(HOLLYQUILL_BINARY));
        const double started = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        app.start();
        QElapsedTimer waited;
        waited.start();
        std::optional<double> shown;
        while (!(shown = journalTime(journal, whole)) && waited.elapsed() < 30000)
            QThread::msleep(5);
        // What the GUI thread still does once the sheet is whole: the watchdog's reports, the memory.
        QThread::msleep(1000);
        const std::optional<double> launched = journalTime(journal, QStringLiteral("lancement de l'app"));
        const std::optional<double> first = journalTime(journal, QStringLiteral("première image affichée"));
        peak = std::max(peak, BenchJournal::peakMemoryMB(app.processId()));
        stall = std::max(stall, BenchJournal::longestStall(journal));
        app.terminate();
        app.waitForFinished(10000);
        if (!shown || !launched || !first) {
            state.SkipWithError("no whole sheet in the journal");
            break;
        }
        state.SetIterationTime(*shown - started);
        toFirstFrame += *first - started;
        toFirstLine += *launched - started;
        fromFirstLine += *shown - *launched;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["first_frame_ms"] = benchmark::Counter(toFirstFrame * 1000, average);
    state.counters["start_to_journal_ms"] = benchmark::Counter(toFirstLine * 1000, average);
    state.counters["journal_to_whole_ms"] = benchmark::Counter(fromFirstLine * 1000, average);
    state.counters["watchdog_stall_ms"] = stall * 1000;
    state.counters["peak_MB"] = peak;
}

BENCHMARK_CAPTURE(startToWholeSheet, fortyGifts, fortySmallPictures)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(startToWholeSheet, sixtyPhotographs,
                  [](const QString &folder) { BenchPhotos::fillScratchFolder(folder, 60); })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
