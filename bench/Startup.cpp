// Start-up of the built application on a list of 40 gifts with their pictures: from the process
// being started to the sheet's first painted frame, read from the journal's clock. Also reports the
// part from the journal's first line to that frame.
#include "BenchParts.h"
#include "BenchLists.h"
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

#include <optional>

namespace {

// A scratch folder holding a 40-gift list, open, with a picture for each gift.
void fillFolder(const QString &folder)
{
    Storage::Settings configuration;
    Storage::Parts storageParts;
    configuration.localFolder = folder;
    configuration.scratch = true;
    BenchParts::fillStorage(storageParts, QDir(folder).filePath(QStringLiteral("reglages.ini")));
    Storage storage(configuration, storageParts);
    const WishList list = benchList(40, 0);
    QDir().mkpath(storage.imagesFolder());
    for (int i = 0; i < int(list.items.size()); ++i) {
        QImage picture(480, 360, QImage::Format_ARGB32);
        picture.fill(QColor::fromHsv((i * 37) % 360, 180, 220));
        picture.save(QDir(storage.imagesFolder()).filePath(list.items[size_t(i)].imageFile));
    }
    storage.save(list);
    storage.setCurrentID(list.id);
}

// The journal time of the first line containing text, once there.
std::optional<double> journalTime(const QString &journal, const QString &text)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.contains(text))
            return line.section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return std::nullopt;
}

void BM_StartToFirstFrame40Gifts(benchmark::State &state)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const char *folder : {"home", "config", "data", "cache", "run", "tmp", "dossier"})
        dir.mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fillFolder(dir.filePath("dossier"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.insert("TMPDIR", dir.filePath("tmp"));
    env.insert("HOLLYQUILL_DOSSIER", dir.filePath("dossier"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString frame = QStringLiteral("première image affichée");
    double fromFirstLine = 0;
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
        while (!(shown = journalTime(journal, frame)) && waited.elapsed() < 20000)
            QThread::msleep(5);
        const std::optional<double> launched = journalTime(journal, QStringLiteral("lancement de l'app"));
        app.terminate();
        app.waitForFinished(10000);
        if (!shown || !launched) {
            state.SkipWithError("no first frame in the journal");
            break;
        }
        state.SetIterationTime(*shown - started);
        fromFirstLine += *shown - *launched;
    }
    state.counters["journal_to_frame_ms"] =
        benchmark::Counter(fromFirstLine * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToFirstFrame40Gifts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
