// Frames of snow on the real scene in a shown view: flakes stand on whole points, and a frame
// repaints, for each flake that moved by one, only the rectangle it left and took.
#include "SheetSceneFixture.h"
#include "Drawing/SnowPainter.h"
#include "FakePowerProfile.h"
#include "Model/Preferences.h"
#include "Support/SheetVisibility.h"
#include "TestSupport.h"
#include "Views/Sheet/SnowItem.h"

#include <QGraphicsView>
#include <QPaintEvent>
#include <QTest>

#include <cmath>

namespace {

// The regions of the paint events a widget receives.
struct PaintRegions final : QObject {
    QList<QRegion> regions;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};

struct SnowFrames : SheetSceneTest {
    std::unique_ptr<QSettings> preferencesFile;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<SheetScene> scene;
    std::unique_ptr<QGraphicsView> view;
    PaintRegions painted;

    void SetUp() override
    {
        SheetSceneTest::SetUp();
        preferencesFile =
            std::make_unique<QSettings>(folder.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        preferences = std::make_unique<Preferences>(*preferencesFile);
        preferences->setSnow(true);
        open(emptyList(PaperStyle::kraft));
        scene = std::make_unique<SheetScene>(sheetContext(preferences.get()));
        scene->setContentSize(SceneProbe::window);
        view = std::make_unique<QGraphicsView>(scene.get());
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(SceneProbe::window.toSize());
        view->show();
        clock.advance(0.35); // the snow's fade in
        QCoreApplication::processEvents();
        view->viewport()->installEventFilter(&painted);
    }

    // Where flake i covers in the viewport, at a place of the snow item.
    QRectF inView(int i, QPointF at) const
    {
        const SnowItem *snow = scene->snow();
        const QRectF rect = SnowPainter::flakeBounds(SnowPainter::flake(i, snow->boundingRect().size()), at);
        return view->mapFromScene(snow->mapRectToScene(rect)).boundingRect();
    }
};

TEST_F(SnowFrames, AFrameRepaintsOnlyWhereFlakesMovedByAPoint)
{
    const SnowItem *snow = scene->snow();
    int still = 0;
    int moved = 0;
    for (int frame = 0; frame < 30; ++frame) {
        std::vector<QPointF> before;
        for (int i = 0; i < SnowPainter::flakeCount; ++i)
            before.push_back(snow->flakePosition(i));
        painted.regions.clear();
        clock.advance(1.0 / 30);
        QCoreApplication::processEvents();

        QRegion allowed;  // what the moved flakes left and took, with the view's antialiasing margin
        QRegion required; // where moved flakes stand now
        for (int i = 0; i < SnowPainter::flakeCount; ++i) {
            const QPointF at = snow->flakePosition(i);
            EXPECT_EQ(at.x(), std::round(at.x())) << i;
            EXPECT_EQ(at.y(), std::round(at.y())) << i;
            if (at == before[std::size_t(i)]) {
                ++still;
                continue;
            }
            ++moved;
            allowed += (inView(i, before[std::size_t(i)]) | inView(i, at)).toAlignedRect().adjusted(-3, -3, 3, 3);
            if (SnowPainter::fade(at.y(), snow->boundingRect().height()) > 0)
                required += inView(i, at).toAlignedRect().intersected(view->viewport()->rect());
        }
        ASSERT_LE(painted.regions.size(), 1) << frame;
        const QRegion region = painted.regions.isEmpty() ? QRegion() : painted.regions.front();
        EXPECT_TRUE((region - allowed).isEmpty()) << frame << ": repainted away from the moved flakes";
        EXPECT_TRUE((required - region).isEmpty()) << frame << ": a moved flake was not repainted";
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(still, 0) << "a flake that has not moved by a point is left alone";
}

// The desktop's power saver stands the snow still on the real scene, through the sheet's visibility:
// no frame and no clock while it lasts, and the flakes move again once it ends.
TEST_F(SnowFrames, ThePowerSaverStandsTheSnowStill)
{
    FakePowerProfile power;
    SheetVisibility visibility(power);
    visibility.watch(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return visibility.allowsMotion(); }));
    SheetContext &context = sheetContext(preferences.get());
    context.visibility = &visibility;
    SheetScene watched(context);
    watched.setContentSize(SceneProbe::window);
    scene.reset(); // only the watched scene's snow takes frames now
    clock.advance(0.35);
    SnowItem *snow = watched.snow();
    ASSERT_TRUE(snow->isRunning());

    power.set(true);
    EXPECT_FALSE(snow->isRunning());
    EXPECT_EQ(clock.subscriberCount(), 0);
    const QPointF still = snow->flakePosition(0);
    const double frozen = snow->time();
    clock.advance(2);
    EXPECT_EQ(snow->time(), frozen);
    EXPECT_EQ(snow->flakePosition(0), still);
    EXPECT_TRUE(snow->isVisible()) << "the flakes stay on screen";

    power.set(false);
    EXPECT_TRUE(snow->isRunning());
    clock.advance(1);
    EXPECT_GT(snow->time(), frozen);
}

} // namespace
