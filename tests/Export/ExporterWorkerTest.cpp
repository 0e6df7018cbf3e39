#include "ExporterFixture.h"
#include "Model/Sheet.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <new>

namespace {

// A PNG file that decodes whole at the page's threefold size.
bool wholePage(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    return image.size() == QSize(1800, 2544);
}

// Files left in the folder under a hidden name (the atomic writes' temporaries).
QStringList hiddenFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression(QStringLiteral("^\\.")));
}

} // namespace

struct ExportWorker : ExporterFixture {
    QSemaphore started; // a render has begun
    QSemaphore gate;    // lets a render go on
    std::atomic<int> rendering{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<bool> onGuiThread{false};

    void SetUp() override
    {
        ExporterFixture::SetUp();
        QObject::connect(store.get(), &ListStore::busyCountChanged,
                         [this](qint64 count) { *log << QStringLiteral("busy %1").arg(count); });
        beforeRender = [this] {
            onGuiThread = onGuiThread || QThread::currentThread() == qApp->thread();
            mostAtOnce = std::max(mostAtOnce.load(), ++rendering);
            started.release();
            // Bounded, so that an export made inside the call (on the GUI thread) fails instead of hanging.
            gate.tryAcquire(1, 10000);
            --rendering;
        };
    }
};

// Each delivery: the busy card comes at the call, the page is rendered off the GUI thread while the
// call has long returned, then the card goes and the delivery's toast (and the file's reveal) follow.
TEST_F(ExportWorker, EachExportRendersOffTheGuiThreadBetweenTheBusyCardAndItsToast)
{
    const QString png = outPath(QStringLiteral("liste.png"));
    const QString pdf = outPath(QStringLiteral("liste.pdf"));
    panel->output = outPath(QStringLiteral("impression.pdf"));
    struct Case {
        const char *name;
        std::optional<QString> answer;
        std::function<void()> ask;
        QStringList expected;
    };
    const QString copied = QStringLiteral("toast Image copiée ! Colle-la dans un message ou sur un réseau social 📋");
    const std::vector<Case> cases{
        {"png", png, [&] { exporter->savePNG(); },
         {"ask png", "busy 1", "render 3", "busy 0", "toast Liste enregistrée ✨", "reveal " + png}},
        {"pdf", pdf, [&] { exporter->savePDF(); },
         {"ask pdf", "busy 1", "render 4", "busy 0", "toast PDF enregistré ✨", "reveal " + pdf}},
        {"copy", std::nullopt, [&] { exporter->copyImage(); }, {"busy 1", "render 2.5", "busy 0", copied}},
        // The job is drawn on the worker too, with the card, once the panel has been answered.
        {"print", std::nullopt, [&] { exporter->printList(); },
         {"busy 1", "render 3", "busy 0", "panel", "busy 1", "busy 0"}},
    };
    for (const Case &c : cases) {
        log->clear();
        chooser->answer = c.answer;
        c.ask();
        started.acquire(); // the render is under way, and the call has returned
        EXPECT_EQ(store->busyCount(), 1) << c.name;
        EXPECT_TRUE(exporter->isBusy()) << c.name;
        gate.release();
        finish();
        EXPECT_EQ(*log, c.expected) << c.name << ": " << log->join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(onGuiThread);
    EXPECT_TRUE(wholePage(png));
    EXPECT_TRUE(QFile(pdf).size() > 0 && QFile(panel->output).size() > 0);
}

// A second export asked while one is made waits for it: never two renders or writes at once, both
// files whole, and each told in turn.
TEST_F(ExportWorker, ASecondExportWaitsForTheFirst)
{
    const QString png = outPath(QStringLiteral("liste.png"));
    chooser->answer = png;
    exporter->savePNG();
    started.acquire();
    exporter->savePNG();
    exporter->copyImage();
    EXPECT_EQ(store->busyCount(), 3);
    gate.release(3);
    finish();
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_EQ(log->filter(QStringLiteral("toast Liste enregistrée")).size(), 2);
    EXPECT_TRUE(log->last().startsWith(QStringLiteral("toast Image copiée")));
    EXPECT_EQ(store->busyCount(), 0);
    EXPECT_TRUE(wholePage(png));
    EXPECT_EQ(hiddenFiles(out.path()), QStringList());
}

// Quitting while an export is made: the file being made is finished whole, the ones waiting are
// dropped, nothing is delivered to the closing application and nothing crashes.
TEST_F(ExportWorker, QuittingDuringAnExportLeavesNoPartialFile)
{
    const QString first = outPath(QStringLiteral("premiere.png"));
    const QString second = outPath(QStringLiteral("seconde.png"));
    chooser->answer = first;
    exporter->savePNG();
    chooser->answer = second;
    exporter->savePNG();
    started.acquire();
    gate.release(2);
    exporter.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wholePage(first));
    EXPECT_TRUE(!QFile::exists(second) || wholePage(second));
    EXPECT_EQ(hiddenFiles(out.path()), QStringList());
    EXPECT_TRUE(log->filter(QStringLiteral("toast")).isEmpty()) << log->join(QLatin1Char('|')).toStdString();
}

// An export whose work throws (a render out of memory) ends as a failed one of its kind: nothing
// reaches the GUI thread's event loop, the card goes, idle() is told, the reason is journaled, the
// toast says so, nothing is printed, and the next export is made.
TEST_F(ExporterFixture, AThrownExportEndsAsAFailedOne)
{
    const QString png = outPath(QStringLiteral("liste.png"));
    struct Case {
        const char *name;
        std::optional<QString> answer;
        std::function<void()> ask;
        QString toast;
    };
    const QString image = QStringLiteral("toast Impossible de fabriquer l'image 😕");
    const std::vector<Case> cases{
        {"png", png, [&] { exporter->savePNG(); }, image},
        {"pdf", outPath(QStringLiteral("liste.pdf")), [&] { exporter->savePDF(); },
         QStringLiteral("toast Impossible de fabriquer le PDF 😕")},
        {"copy", std::nullopt, [&] { exporter->copyImage(); }, image},
        {"print", std::nullopt, [&] { exporter->printList(); }, image},
        {"share", std::nullopt, [&] { exporter->share(std::nullopt, nullptr); }, image},
    };
    QSignalSpy idle(exporter.get(), &Exporter::idle);
    for (const Case &c : cases) {
        log->clear();
        lines.clear();
        idle.clear();
        chooser->answer = c.answer;
        beforeRender = [] { throw std::bad_alloc(); };
        c.ask();
        EXPECT_NO_THROW(finish()) << c.name;
        EXPECT_EQ(store->busyCount(), 0) << c.name;
        EXPECT_EQ(idle.count(), 1) << c.name;
        EXPECT_EQ(log->filter(QStringLiteral("toast")), QStringList{c.toast}) << c.name;
        EXPECT_FALSE(log->contains(QStringLiteral("panel"))) << c.name;
        EXPECT_EQ(lines.filter(QStringLiteral("export : échec (std::bad_alloc)")).size(), 1)
            << c.name << ": " << lines.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_FALSE(QFile::exists(png));
    beforeRender = {};
    log->clear();
    chooser->answer = png;
    exporter->savePNG();
    finish();
    EXPECT_TRUE(log->contains(QStringLiteral("toast Liste enregistrée ✨")));
    EXPECT_TRUE(wholePage(png));
    EXPECT_EQ(store->busyCount(), 0);
}

// The PNG saved with the default render, and the colour at the gift's centre on it; asked runs once
// the save is asked, before it is done.
template <typename Asked>
QColor giftOnTheDefaultPage(ExporterFixture &f, const WishItem &gift, Asked asked)
{
    Exporter::Parts s = f.parts();
    s.render = {};
    f.exporter = std::make_unique<Exporter>(s);
    const QString png = f.outPath(QStringLiteral("liste.png"));
    f.chooser->answer = png;
    f.exporter->savePNG();
    asked();
    f.finish();
    const QImage page(png);
    EXPECT_EQ(page.size(), QSize(1800, 2544));
    return page.pixelColor(int(gift.center.x * 3), int(gift.center.y * 3));
}

// The default render: the open list's pictures, taken from the cache on the GUI thread, are painted
// with the page's texts on the worker.
TEST_F(ExporterFixture, PageIsPaintedWithTheCachedPictures)
{
    const WishItem &gift = store->list().items[0];
    QImage blue(300, 300, QImage::Format_ARGB32_Premultiplied);
    blue.fill(QColor(0, 0, 255));
    images.insert(gift.imageFile, blue);
    const QColor seen = giftOnTheDefaultPage(*this, gift, [] {});
    EXPECT_GT(seen.blue(), 180) << seen.name().toStdString();
    EXPECT_LT(seen.red(), 90) << seen.name().toStdString();
}

// A picture the cache does not hold is read from its file by the worker, not on the GUI thread when
// the export is asked: the cache still lacks it after the call, and the page shows it all the same.
TEST_F(ExporterFixture, PictureNotInTheCacheIsReadByTheWorker)
{
    const WishItem &gift = store->list().items[0];
    QImage green(300, 300, QImage::Format_ARGB32);
    green.fill(QColor(0, 200, 0));
    QDir().mkpath(storage->folders().images());
    ASSERT_TRUE(green.save(QDir(storage->folders().images()).filePath(gift.imageFile), "PNG"));
    ASSERT_FALSE(images.contains(gift.imageFile));
    const QColor seen =
        giftOnTheDefaultPage(*this, gift, [&] { EXPECT_FALSE(images.contains(gift.imageFile)); });
    EXPECT_GT(seen.green(), 150) << seen.name().toStdString();
    EXPECT_LT(seen.red(), 90) << seen.name().toStdString();
}
