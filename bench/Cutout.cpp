// The whole cut-out of generated photos by the classical cut, and its foreground mask alone, with the
// mask's quality (intersection over union with the drawn truth) and the share of the subject inside the
// cut; the whole cut-out of busy generated pictures with no subject (the rough rectangle). The learned
// mask alone on a 1400-pixel picture, and the whole cut-out of a 12-megapixel photograph as the
// application makes it.
// Then the whole cut-out of the real photographs in bench/data/photos and its things/ (things set on a
// plain or textured ground), each at its own size (as a person pastes it) and fitted in 3000 × 2000
// (skipped when the folder is absent), with the share of the picture inside the cut, the share of the subject drawn by hand (subjects.json) inside it, the
// share of the background outside it, and whether the subject was lifted rather than left in the
// rough rectangle; each as the application cuts it (…/chosen: the learned mask judged, the thing it
// belongs to on a plain ground, the classical cut where it is refused), by the learned mask alone (…/learned) and by the classical cut alone
// (…/classical). The whole cut-outs report the process's CPU time beside the real time: the work
// of one core, whatever else the machine runs. The scissors' seed is fixed, so the shares repeat
// from run to run.
#include "../tests/Platform/Scenes.h"
#include "Import/CutoutMaker.h"
#include "Platform/GrabCutMasker.h"
#include "Platform/LearnedMasker.h"
#include "Support/WorkerPool.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

using Scenes::Background;

constexpr double liftedArea = 0.85; // of the picture: a smaller cut went around a subject

const Scenes::Scene &scene(Background background, int width)
{
    static std::map<std::pair<Background, int>, Scenes::Scene> made;
    auto key = std::make_pair(background, width);
    auto it = made.find(key);
    if (it == made.end())
        it = made.emplace(key, Scenes::make(background, width, width * 2 / 3)).first;
    return it->second;
}

CutoutMaker::Outcome prepareAndWait(const QImage &picture, const CutoutMaker::Tools &tools)
{
    QObject context;
    QEventLoop loop;
    std::optional<CutoutMaker::Outcome> outcome;
    CutoutMaker::prepare(picture, tools, &context, [&](const CutoutMaker::Outcome &o) {
        outcome = o;
        loop.quit();
    });
    loop.exec();
    return *outcome;
}

// Share of the truth's subject inside the cut polygon.
double cover(const ScissorPath::Polygon &polygon, const QImage &truth)
{
    QPolygonF shape;
    for (const auto &p : polygon)
        shape << QPointF(p.x * truth.width(), p.y * truth.height());
    QImage cut(truth.size(), QImage::Format_Grayscale8);
    cut.fill(0);
    QPainter painter(&cut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(shape);
    painter.end();
    long inside = 0, subject = 0;
    for (int y = 0; y < truth.height(); ++y) {
        const uchar *t = truth.constScanLine(y);
        const uchar *c = cut.constScanLine(y);
        for (int x = 0; x < truth.width(); ++x) {
            subject += t[x] >= 128;
            inside += t[x] >= 128 && c[x] >= 128;
        }
    }
    return subject ? static_cast<double>(inside) / static_cast<double>(subject) : 0.0;
}

// Share of the truth's background outside the cut polygon.
double removed(const ScissorPath::Polygon &polygon, const QImage &truth)
{
    QImage inverse = truth;
    inverse.invertPixels();
    return 1.0 - cover(polygon, inverse);
}

// The workers the application cuts out on.
QThreadPool &workers()
{
    static const std::unique_ptr<QThreadPool> pool = WorkerPool::makeWorkers();
    return *pool;
}

// Which masks cut the photographs out.
enum class Masks { chosen, learned, classical };

// The application's learned mask on the model the build copied, read and run once before any timing.
std::shared_ptr<const LearnedMasker> learned()
{
    static const std::unique_ptr<QThreadPool> threads = WorkerPool::makeMaskThreads();
    static const std::shared_ptr<const LearnedMasker> masker = [] {
        auto made = std::make_shared<const LearnedMasker>(
            LearnedMasker::Parts{QStringLiteral(HOLLYQUILL_MODEL_FILE), threads.get(), {}});
        made->warmUp();
        return made;
    }();
    return masker;
}

CutoutMaker::Tools toolsWritingInto(const QString &path, Masks masks = Masks::classical)
{
    CutoutMaker::Tools tools;
    tools.workers = &workers();
    if (masks == Masks::chosen)
        tools.learned = learned();
    if (masks == Masks::learned)
        tools.masker = learned();
    else
        tools.masker = std::make_shared<GrabCutMasker>();
    tools.seed = [] { return std::uint64_t{0x5c155025}; }; // the same scissors on every run
    tools.saveImage = [path](const QByteArray &data, const QString &extension) {
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + "." + extension;
        QFile file(path + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            throw std::runtime_error("write");
        return name;
    };
    return tools;
}

// Prepares the picture at every iteration; the last outcome, or none after a failure.
std::optional<CutoutMaker::Prepared> prepareEach(benchmark::State &state, const QImage &picture,
                                                 Masks masks = Masks::classical)
{
    QTemporaryDir folder;
    const CutoutMaker::Tools tools = toolsWritingInto(folder.path(), masks);
    std::optional<CutoutMaker::Prepared> last;
    for (auto _ : state) {
        CutoutMaker::Outcome outcome = prepareAndWait(picture, tools);
        if (auto *p = std::get_if<CutoutMaker::Prepared>(&outcome))
            last = std::move(*p);
        else
            state.SkipWithError("cut-out failed");
    }
    return last;
}

void prepareScene(benchmark::State &state, Background background)
{
    const int width = static_cast<int>(state.range(0));
    const Scenes::Scene &s = scene(background, width);
    const std::optional<CutoutMaker::Prepared> last = prepareEach(state, s.picture);
    if (!last)
        return;
    state.counters["cover"] = cover(last->polygon, s.truth);
    state.counters["points"] = static_cast<double>(last->polygon.size());
    if (background != Background::transparent) {
        const auto mask = GrabCutMasker().mask(last->image);
        state.counters["iou"] =
            mask ? Scenes::intersectionOverUnion(mask->bytes, mask->width, mask->height, s.truth) : 0;
    }
}

void maskScene(benchmark::State &state, Background background)
{
    const int width = static_cast<int>(state.range(0));
    const Scenes::Scene &s = scene(background, width);
    const QImage picture = s.picture
                               .scaled(std::min(width, 1400), std::min(width, 1400) * 2 / 3,
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const GrabCutMasker masker;
    std::optional<SubjectMasker::Mask> mask;
    for (auto _ : state)
        benchmark::DoNotOptimize(mask = masker.mask(picture));
    state.counters["iou"] =
        mask ? Scenes::intersectionOverUnion(mask->bytes, mask->width, mask->height, s.truth) : 0;
}

void BM_PreparePlain(benchmark::State &state)
{
    prepareScene(state, Background::plain);
}
void BM_PrepareTextured(benchmark::State &state)
{
    prepareScene(state, Background::textured);
}
void BM_PrepareGingham(benchmark::State &state)
{
    prepareScene(state, Background::gingham);
}
void BM_PrepareTransparent(benchmark::State &state)
{
    prepareScene(state, Background::transparent);
}
void prepareBusy(benchmark::State &state, Scenes::Busy kind)
{
    const std::optional<CutoutMaker::Prepared> last = prepareEach(state, Scenes::busy(kind));
    if (last)
        state.counters["lifted"] = ScissorPath::area(last->polygon) < liftedArea;
}

void BM_PrepareBusyNoise(benchmark::State &state)
{
    prepareBusy(state, Scenes::Busy::noise);
}
void BM_PrepareBusyConfetti(benchmark::State &state)
{
    prepareBusy(state, Scenes::Busy::confetti);
}
void BM_PrepareBusyLeaves(benchmark::State &state)
{
    prepareBusy(state, Scenes::Busy::leaves);
}

void BM_MaskPlain(benchmark::State &state)
{
    maskScene(state, Background::plain);
}
void BM_MaskTextured(benchmark::State &state)
{
    maskScene(state, Background::textured);
}
void BM_MaskGingham(benchmark::State &state)
{
    maskScene(state, Background::gingham);
}

// The subject drawn by hand over a photograph, from its outline in subjects.json beside it (points
// in percent of the picture), as a truth of the given size; null without one.
QImage drawnSubject(const QString &path, const QSize &size)
{
    QFile file(QFileInfo(path).dir().filePath(QStringLiteral("subjects.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray points =
        QJsonDocument::fromJson(file.readAll()).object().value(QFileInfo(path).completeBaseName()).toArray();
    if (points.size() < 3)
        return {};
    QPolygonF outline;
    for (const QJsonValue &point : points) {
        const QJsonArray xy = point.toArray();
        outline << QPointF(xy.at(0).toDouble() * size.width() / 100, xy.at(1).toDouble() * size.height() / 100);
    }
    QImage truth(size, QImage::Format_Grayscale8);
    truth.fill(0);
    QPainter painter(&truth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(outline);
    return truth;
}

void BM_MaskLearned(benchmark::State &state)
{
    const QImage picture = QImage(QStringLiteral(HOLLYQUILL_BENCH_PHOTOS "/squirrel.jpg"))
                               .scaled(1400, 1400, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const std::shared_ptr<const LearnedMasker> masker = learned();
    std::optional<SubjectMasker::Mask> mask;
    for (auto _ : state)
        benchmark::DoNotOptimize(mask = masker->mask(picture));
    if (!mask)
        state.SkipWithError("no learned mask: is the model installed?");
}

// A camera's 12 megapixels, cut out as the application does; with 1 as argument, by the classical cut
// alone (the model never read, for the memory it would take); with 2, a board on a white ground, which
// also asks for the plain ground's cut.
void BM_Prepare12Megapixels(benchmark::State &state)
{
    const QString file = state.range(0) == 2 ? QStringLiteral("/things/board-white.jpg") : QStringLiteral("/squirrel.jpg");
    const QImage picture = QImage(QStringLiteral(HOLLYQUILL_BENCH_PHOTOS) + file)
                               .scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    const Masks masks = state.range(0) == 1 ? Masks::classical : Masks::chosen;
    if (masks == Masks::chosen)
        learned();
    const std::optional<CutoutMaker::Prepared> last = prepareEach(state, picture, masks);
    if (last)
        state.counters["lifted"] = ScissorPath::area(last->polygon) < liftedArea;
}

// At its own size, as pasted from a web page, or fitted in 3000 × 2000, as a camera would give it.
void preparePhoto(benchmark::State &state, const QString &path, bool enlarged, Masks masks)
{
    QImage picture(path);
    if (enlarged)
        picture = picture.scaled(3000, 2000, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        state.SkipWithError("unreadable photo");
        return;
    }
    if (masks != Masks::classical)
        learned();
    const std::optional<CutoutMaker::Prepared> last = prepareEach(state, picture, masks);
    if (!last)
        return;
    state.counters["cut"] = ScissorPath::area(last->polygon);
    state.counters["points"] = static_cast<double>(last->polygon.size());
    const QImage truth = drawnSubject(path, picture.size().scaled(600, 600, Qt::KeepAspectRatio));
    if (!truth.isNull()) {
        state.counters["kept"] = cover(last->polygon, truth);
        state.counters["removed"] = removed(last->polygon, truth);
        // The rough rectangle keeps over 90 % of the picture.
        state.counters["lifted"] = ScissorPath::area(last->polygon) < liftedArea;
    }
}

} // namespace

BENCHMARK(BM_PreparePlain)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PrepareTextured)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PrepareGingham)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PrepareTransparent)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PrepareBusyNoise)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PrepareBusyConfetti)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PrepareBusyLeaves)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_MaskPlain)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskTextured)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskGingham)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskLearned)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Prepare12Megapixels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

namespace {

// The colour tables the subject cues need, built before any cut-out as the application does at start-up.
[[maybe_unused]] const bool tablesBuilt = [] {
    GrabCutMasker::prepareTables();
    return true;
}();

// After the generated scenes, one benchmark per photograph found.
[[maybe_unused]] const bool photosRegistered = [] {
    QDirIterator it(QStringLiteral(HOLLYQUILL_BENCH_PHOTOS),
                    {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    const std::pair<Masks, const char *> masks[] = {
        {Masks::chosen, "/chosen"}, {Masks::learned, "/learned"}, {Masks::classical, "/classical"}};
    for (const QString &path : paths) {
        for (const bool enlarged : {false, true}) {
            for (const auto &[mask, suffix] : masks) {
                const std::string name = "BM_PreparePhoto/" +
                                         QFileInfo(path).completeBaseName().toStdString() +
                                         (enlarged ? "/3000x2000" : "/own") + suffix;
                benchmark::RegisterBenchmark(name.c_str(), preparePhoto, path, enlarged, mask)
                    ->Unit(benchmark::kMillisecond)
                    ->MeasureProcessCPUTime()
                    ->UseRealTime();
            }
        }
    }
    return true;
}();

} // namespace
