// The sheet scene in a view shown offscreen at 656 × 920 (s = 1), with 40 gifts cut along 80 points
// from 1400 px pictures (in the picture cache), 10 stickers, a 40-character title and the snow on.
// Each frame is what the view paints when control returns to the event loop: the whole content, the
// regions one moved gift left and took, or the places of the flakes in a frame of snow.
#include "Model/ImageCache.h"
#include "Model/ListStore.h"
#include "Model/Preferences.h"
#include "Model/Storage.h"
#include "Support/WorkerPool.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Shared/SheetContext.h"
#include "Views/Sheet/SheetScene.h"

#include "BenchLists.h"
#include "BenchParts.h"
#include "BenchSheet.h"

#include <QSettings>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr QSizeF window = BenchSheet::window;

QImage photo(double aspect)
{
    QImage picture(1400, int(1400 / aspect), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient backdrop(0, 0, picture.width(), picture.height());
    backdrop.setColorAt(0, QColor(200, 210, 230));
    backdrop.setColorAt(1, QColor(90, 60, 40));
    p.fillRect(picture.rect(), backdrop);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(picture.rect().adjusted(200, 150, -200, -150));
    return picture;
}

// Counts the view's paint events and the area they cover.
struct PaintCounter final : QObject {
    int paints = 0;
    double area = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                area += double(rect.width()) * rect.height();
        }
        return false;
    }
};

// The list with its pieces, or with only its texts when `pieces` is false (what the scene draws besides the
// pieces); the snow on, every paint of the viewport counted.
WishList sceneList(bool pieces)
{
    WishList list = pieces ? benchList(40, 10) : benchList(0, 0);
    list.title = QStringLiteral("Ma liste pour le Père Noël, année 2025 !");
    return list;
}

struct Sheet : BenchSheet {
    PaintCounter counter;

    explicit Sheet(bool pieces = true) : Sheet(sceneList(pieces)) {}
    explicit Sheet(const WishList &list)
        : BenchSheet(list,
                     [&list](ImageCache &images) {
                         for (const WishItem &item : list.items)
                             images.insert(item.imageFile, photo(item.imageAspect));
                     },
                     true)
    {
        clock.advance(1); // the snow's fade in
        QCoreApplication::processEvents();
        view->viewport()->installEventFilter(&counter);
    }

    void report(benchmark::State &state) const
    {
        state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
        state.counters["area"] = benchmark::Counter(counter.area, benchmark::Counter::kAvgIterations);
    }
};

void wholeFrame(benchmark::State &state, bool pieces)
{
    Sheet sheet(pieces);
    for (auto _ : state) {
        sheet.clock.advance(1.0 / 30);
        sheet.view->viewport()->update();
        QCoreApplication::processEvents();
    }
    sheet.report(state);
}

// One gift moved by the store (a nudge: one commit, published without animation); the snow stands
// still meanwhile (the clock does not move), so only the regions the gift left and took are painted.
void oneGiftMoved(benchmark::State &state)
{
    Sheet sheet;
    WishItem gift = sheet.store->list().items[20];
    double dx = 6;
    for (auto _ : state) {
        gift.center.x += dx;
        dx = -dx;
        sheet.store->update(gift, QStringLiteral("Déplacer"), ListStore::Stacking::inPlace);
        QCoreApplication::processEvents();
    }
    sheet.report(state);
}

void snowFrame(benchmark::State &state, bool pieces)
{
    Sheet sheet(pieces);
    for (auto _ : state) {
        sheet.clock.advance(1.0 / 30);
        QCoreApplication::processEvents();
    }
    sheet.report(state);
}

// A corner resize: the content grows and shrinks by a point a step, the whole sheet repainted.
void cornerResize(benchmark::State &state, bool pieces)
{
    Sheet sheet(pieces);
    int step = 0;
    for (auto _ : state) {
        const double grow = (step / 40) % 2 == 0 ? step % 40 : 40 - step % 40;
        sheet.scene->setContentSize(window - QSizeF(grow, grow * window.height() / window.width()));
        QCoreApplication::processEvents();
        ++step;
    }
    sheet.report(state);
}

// The same steps laid out without painting: what the items' setters cost.
void cornerLayout(benchmark::State &state)
{
    Sheet sheet;
    int step = 0;
    for (auto _ : state) {
        const double grow = (step / 40) % 2 == 0 ? step % 40 : 40 - step % 40;
        sheet.scene->setContentSize(window - QSizeF(grow, grow * window.height() / window.width()));
        ++step;
    }
}

} // namespace

BENCHMARK(cornerLayout)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(wholeFrame, sheet, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(wholeFrame, withoutPieces, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(cornerResize, sheet, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(cornerResize, withoutPieces, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(oneGiftMoved)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(snowFrame, sheet, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(snowFrame, withoutPieces, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
