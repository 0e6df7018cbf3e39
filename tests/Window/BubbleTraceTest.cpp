// Nothing a card drew outlives it while snow falls: each frame of the window, as its partial repaints
// left it, matches a repaint of the whole window in the same state.
#include "WindowFixture.h"

#include "Model/Preferences.h"
#include "Views/Sheet/BubbleStack.h"
#include "Views/Sheet/SnowItem.h"

#include <QScreen>
#include <QSettings>

#include <functional>

namespace {

struct BubbleTraceTest : WindowFixture {
    std::unique_ptr<QSettings> preferencesFile;
    std::unique_ptr<Preferences> switches;

    void SetUp() override
    {
        WindowFixture::SetUp();
        preferencesFile =
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        switches = std::make_unique<Preferences>(*preferencesFile);
        switches->setSnow(true);
        preferences = switches.get();
        build();
        // The offscreen screen keeps no alpha: a plain ground stands for the transparent pixels a
        // desktop clears before each repaint.
        view->setBackgroundBrush(Qt::darkBlue);
        view->viewport()->repaint();
    }

    // The window's pixels as its repaints left them.
    QImage shown() const { return window->screen()->grabWindow(window->winId()).toImage(); }

    // One frame of a busy machine, 50 ms after the last: the snow and the cards move in one tick.
    void frame()
    {
        advance(50);
        clock.advance(1.0 / 20, 1.0 / 20);
        QCoreApplication::processEvents();
    }

    // Two seconds of frames, each compared with a repaint of the whole window.
    void expectEveryFrameFresh(const char *what)
    {
        for (int i = 0; i < 40; ++i) {
            frame();
            const QImage partial = shown();
            view->viewport()->repaint();
            const QImage whole = shown();
            if (partial != whole)
                ADD_FAILURE() << what << ", frame " << i << ": " << stalePixels(partial, whole)
                              << " pixels left from earlier frames";
        }
    }

    static int stalePixels(const QImage &a, const QImage &b)
    {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }
};

TEST_F(BubbleTraceTest, CardsComeAndGoWithoutATraceUnderFallingSnow)
{
    ASSERT_TRUE(scene->snow()->isRunning());
    const struct {
        const char *what;
        std::function<void(BubbleTraceTest &)> enter;
        std::function<void(BubbleTraceTest &)> leave;
    } cases[] = {
        {"a toast",
         [](BubbleTraceTest &t) {
             t.store->showToast(QStringLiteral("Ta feuille est pleine ! Enlève un cadeau pour en mettre un autre."));
         },
         [](BubbleTraceTest &t) { t.scheduler->advance(ListStore::toastLifetime); }},
        {"the busy card", [](BubbleTraceTest &t) { t.store->changeBusyCount(1); },
         [](BubbleTraceTest &t) { t.store->changeBusyCount(-1); }},
    };
    for (const auto &c : cases) {
        c.enter(*this);
        expectEveryFrameFresh(c.what);
        ASSERT_FALSE(scene->bubbles()->bubbles().empty()) << c.what;
        c.leave(*this);
        expectEveryFrameFresh(c.what);
        EXPECT_TRUE(scene->bubbles()->bubbles().empty()) << c.what << " has left";
    }
}

} // namespace
