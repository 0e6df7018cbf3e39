// The tool bar when the tour closes with the pointer resting over the sheet: the bar shows and stays,
// and a click where it lies reaches its tool, not the gift beneath.
#include "ToolbarWindowFixture.h"

#include "Model/SheetState.h"
#include "Views/Tutorial/Tutorial.h"
#include "Views/Tutorial/TutorialOverlay.h"

#include <QImage>

#include <ostream>

namespace {

struct ToolbarAfterTour : ToolbarWindowFixture {
    std::unique_ptr<Tutorial> tour;
    TutorialOverlay *overlay = nullptr;

    // The window on a gift lying under the tool bar, with the tour wired as the shell wires it.
    void buildWithTour()
    {
        WishList list = sampleList();
        list.items = {list.items[1]};
        list.items[0].center = {300, 835};
        list.items[0].width = 260;
        list.stickers.clear();
        firstList = list;
        buildWithToolbar();
        tour = std::make_unique<Tutorial>(*settings, *scheduler);
        overlay = new TutorialOverlay(*tour, clock);
        view->setTutorialLayer(overlay);
        QObject::connect(tour.get(), &Tutorial::visibleChanged, view,
                         [this](bool visible) { view->setTutorialVisible(visible); });
    }

    void TearDown() override
    {
        ToolbarWindowFixture::TearDown();
        tour.reset();
    }

    void after(double seconds)
    {
        scheduler->advance(std::chrono::milliseconds(std::llround(seconds * 1000)));
        clock.advance(seconds);
    }
    // A point of the window content, on the screen.
    QPoint global(QPointF inView) const { return view->viewport()->mapToGlobal(inView.toPoint()); }
    // The middle of a box of the tour's card, on the screen.
    QPoint onCard(const QRectF &box) const
    {
        const QPointF local = overlay->cardRect().topLeft() + box.center();
        return global(view->mapFromScene(overlay->mapToScene(local)));
    }
    // The pointer over a point of the screen; the window content sees it come in.
    void pointTo(QPoint at)
    {
        QTest::mouseMove(window.get(), at - origin());
        QCoreApplication::processEvents();
    }
    void clickAt(QPoint at)
    {
        pointTo(at);
        press(at);
        release(at);
    }
};

// How the tour is closed: its main button through the five steps, its skip link, the Escape key.
struct Closing {
    const char *how;
    void (*close)(ToolbarAfterTour &);
};

void PrintTo(const Closing &closing, std::ostream *out)
{
    *out << closing.how;
}

struct ToolbarAfterTourClosed : ToolbarAfterTour, ::testing::WithParamInterface<Closing> {};

TEST_P(ToolbarAfterTourClosed, TheBarShowsUnderThePointer)
{
    buildWithTour();
    const QPoint onSend = tool("paperplane.fill")->globalRect().center(); // where the shown bar has it
    const QPoint sheet = global(QPointF(328, 300));
    pointTo(sheet);
    after(6);
    tour->show(); // as "Comment ça marche ?" (Ctrl+?) does
    after(1);
    ASSERT_TRUE(overlay->isVisible());
    GetParam().close(*this);
    ASSERT_FALSE(tour->isVisible());

    after(4);
    pointTo(sheet + QPoint(20, 40));
    after(1);
    EXPECT_TRUE(view->isToolbarVisible());
    EXPECT_DOUBLE_EQ(bar->opacity(), 1);
    // The paper plane's dark strokes, where the gift beneath is light and the margin clear.
    const QImage seen = view->viewport()->grab().toImage();
    const QRect onView(view->viewport()->mapFromGlobal(onSend) - QPoint(15, 15), QSize(30, 30));
    int dark = 0;
    for (int y = onView.top(); y <= onView.bottom(); ++y)
        for (int x = onView.left(); x <= onView.right(); ++x)
            dark += seen.pixelColor(x, y).alpha() > 200 && seen.pixelColor(x, y).lightness() < 80 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the tool is drawn";

    clickAt(onSend);
    EXPECT_EQ(ran, QStringList{QStringLiteral("share")}) << "the click reaches the tool";
    EXPECT_EQ(store->sheet().selection(), std::nullopt) << "not the gift beneath";
}

INSTANTIATE_TEST_SUITE_P(
    Closings, ToolbarAfterTourClosed,
    ::testing::Values(Closing{"button",
                              [](ToolbarAfterTour &t) {
                                  for (int i = 0; i < Tutorial::stepCount(); ++i) {
                                      t.clickAt(t.onCard(t.overlay->card().button));
                                      t.after(0.5);
                                  }
                              }},
                      Closing{"skip",
                              [](ToolbarAfterTour &t) { t.clickAt(t.onCard(t.overlay->card().skip)); }},
                      Closing{"escape",
                              [](ToolbarAfterTour &t) { QTest::keyClick(t.handle(), Qt::Key_Escape); }}),
    [](const ::testing::TestParamInfo<Closing> &info) { return std::string(info.param.how); });

} // namespace
