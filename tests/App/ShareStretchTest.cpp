// "Envoyer ma liste…" on the real window, over a list of gifts with photo-like pictures: the picture of
// the page is made away from the GUI thread, which keeps turning, and the chooser still offers the
// list's picture.
#include "LaunchedFixture.h"

#include "Support/SeededRandom.h"
#include "Views/Motion/FrameClock.h"

#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace {

// A grainy photo of that size, as costly to draw and to encode as a real one.
QByteArray photoBytes(int side)
{
    SeededRandom random(2512);
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int grain = int(random.unit() * 60);
            line[x] = qRgb((x * 255 / side + grain) % 256, (y * 255 / side + grain) % 256,
                           (128 + grain) % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The most the GUI thread worked between two turns of its event loop, in its own processor time (so
// that other processes on the machine do not count), measured by a timer that asks to run at every turn.
class LoopStretch {
public:
    LoopStretch()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = threadSeconds();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_last = threadSeconds();
        m_timer.start();
    }
    double longestMs() const { return m_longest * 1000; }

private:
    static double threadSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }

    QTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
};

struct ShareStretch : Launched {
    // Six gifts with photos, all over the page; no snow falling meanwhile.
    void launchOnGifts()
    {
        userSettings().setValue(QStringLiteral("neige"), false);
        services = std::make_unique<Services>();
        WishList list = WishList::makeNew();
        list.title = QStringLiteral("Ma liste");
        const QByteArray photo = photoBytes(600);
        for (int i = 0; i < 6; ++i) {
            WishItem item;
            item.id = QUuid::createUuid();
            item.imageFile = services->storage().saveImage(photo, QStringLiteral("png"));
            item.imageAspect = 1;
            item.cutPolygon = {{0.05, 0.05}, {0.95, 0.08}, {0.92, 0.95}, {0.06, 0.9}};
            item.center = {150.0 + 300 * (i % 2), 180.0 + 240 * (i / 2)};
            item.width = 220;
            item.title = QStringLiteral("Cadeau %1").arg(i + 1);
            list.items.push_back(item);
        }
        services->storage().files().save(list);
        services->storage().record().set(list.id);
        app = std::make_unique<Application>(*services);
        finishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
};

TEST_F(ShareStretch, TheGuiThreadKeepsTurningWhileThePictureIsMade)
{
    launchOnGifts();
    QAction *share = mainItem(1, QStringLiteral("Envoyer ma liste…"));
    ASSERT_NE(share, nullptr);
    // The sheet has appeared and rests, its pictures read.
    ASSERT_TRUE(TestSupport::waitUntil(
        [this] { return store().busyCount() == 0 && !services->frameClock().isTicking(); }));

    LoopStretch stretch;
    QTimer::singleShot(0, share, &QAction::trigger); // as a click does, from the event loop
    QMenu *menu = nullptr;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && !app->exporter().isBusy();
    }));
    const double longest = stretch.longestMs();
    EXPECT_LT(longest, 17) << "the GUI thread worked " << longest << " ms at a stretch";

    QStringList titles;
    for (const QAction *action : menu->actions())
        titles << action->text();
    const char *const offered[] = {"Ouvrir l'image", "Copier l'image", "Enregistrer en PNG…", "Enregistrer en PDF…"};
    for (const char *title : offered)
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title;
    menu->close();
}

} // namespace
