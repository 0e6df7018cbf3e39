// Clicks on the sheet view are journaled and still reach the sheet's items.
#include "Views/ClickJournal.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>
#include <gtest/gtest.h>

// Builds a shown view over one selectable square, puts the journal on its viewport, then sends a
// left click on the square and a right click beside it. The square ending up selected shows that
// the press went on past the journal.
TEST(ClickJournal, JournalsPressesAndReleasesAndLetsThemThrough)
{
    QGraphicsScene scene(0, 0, 200, 200);
    auto *item = scene.addRect(50, 50, 100, 100, QPen(), Qt::red);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    QGraphicsView view(&scene);
    view.resize(220, 220);
    view.show();
    QStringList lines;
    ClickJournal journal(*view.viewport(), [&](const QString &line) { lines << line; });

    const QPoint onItem = view.mapFromScene(QPointF(100, 100));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onItem);
    EXPECT_TRUE(item->isSelected());
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(5, 5));
    const QString down = QStringLiteral("vue : clic enfoncé reçu");
    const QString up = QStringLiteral("vue : clic relâché reçu");
    // Both buttons give the same two lines, so two clicks make two equal pairs.
    EXPECT_EQ(lines, (QStringList{down, up, down, up}));
}
