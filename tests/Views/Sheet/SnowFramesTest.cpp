// Frames of snow on the real scene: only the flakes that moved by a point are placed anew.
#include "SheetSceneFixture.h"
#include "Drawing/SnowPainter.h"
#include "Model/Preferences.h"
#include "Views/Sheet/SnowItem.h"

#include <cmath>

namespace {

TEST_F(SheetSceneTest, FlakesStandOnWholePointsSoOnlyMovedOnesRepaint)
{
    Preferences preferences(folder.filePath(QStringLiteral("prefs.ini")));
    preferences.setSnow(true);
    open(emptyList(PaperStyle::kraft));
    SheetScene scene(sheetContext(&preferences));
    scene.setContentSize(SceneProbe::window);
    clock.advance(0.35);
    const QList<QGraphicsItem *> flakes = scene.snow()->childItems();
    ASSERT_EQ(flakes.size(), SnowPainter::flakeCount);
    int still = 0;
    int moved = 0;
    for (int frame = 0; frame < 30; ++frame) {
        std::vector<QPointF> before;
        for (const QGraphicsItem *flake : flakes)
            before.push_back(flake->pos());
        clock.advance(1.0 / 30);
        for (std::size_t i = 0; i < before.size(); ++i) {
            const QPointF at = flakes[qsizetype(i)]->pos();
            EXPECT_EQ(at.x(), std::round(at.x())) << i;
            EXPECT_EQ(at.y(), std::round(at.y())) << i;
            (at == before[i] ? still : moved) += 1;
        }
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(still, 0) << "a flake that has not moved by a point is left alone";
}

} // namespace
