/*
 * Checks what the journal records about mouse clicks and about a window's tree of views. The first
 * test calls Diagnostics in this process, where the journal is off. The other two start a child
 * process on a named scenario through run(), require exit code 0, then read the journal back with
 * entries() and compare the messages. The click test also needs the child's standard output, which
 * gives the places that the expected positions are computed from.
 */
#include "App/Diagnostics.h"

#include "JournalRun.h"
#include "Support/Journal.h"

#include <QHash>
#include <QWidget>
#include <gtest/gtest.h>

using JournalTesting::ChildRun;
using JournalTesting::Entry;
using JournalTesting::JournalRun;

// This process runs with the journal off.
TEST(DiagnosticsOff, DescribeViewsWritesNothing)
{
    ASSERT_FALSE(Journal::isOn());
    Diagnostics::describeViews(nullptr, QStringLiteral("rien"));
    QWidget window;
    // A null window and a real one both have to be accepted while the journal is off.
    Diagnostics::describeViews(&window, QStringLiteral("rien"));
    Journal::flush(); // returns at once
}

TEST_F(JournalRun, ClickLines)
{
    const ChildRun result = run(QStringLiteral("clics"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    // Screen and window places as the scenario found them: "name x y [width height]".
    QHash<QString, QList<int>> places;
    // A line "ecran 0 0 800 600" leaves {0, 0, 800, 600} under "ecran". A name printed twice would
    // append to the same list, which the size check below would catch for the screen.
    for (const QString &line : result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList parts = line.split(QLatin1Char(' '));
        const QString name = parts.takeFirst();
        for (const QString &part : parts)
            places[name] << part.toInt();
    }
    ASSERT_EQ(places.value(QStringLiteral("ecran")).size(), 4);
    const int screenBottom = places[QStringLiteral("ecran")][1] + places[QStringLiteral("ecran")][3];
    const int screenLeft = places[QStringLiteral("ecran")][0];
    // A press and a release at a point of a window, the position in the bottom-left frame.
    auto click = [&](const char *window, int x, int y, int count, const QString &place) {
        const QList<int> origin = places.value(QString::fromLatin1(window));
        // With the screen at 0,0 and 800×600 and the window at 100,50, the point 20,20 becomes 100
        // + 20 - 0 = 120 and 600 - (50 + 20) = 530, written "120,530".
        const QString at = QString::number(origin.value(0) + x - screenLeft) + QLatin1Char(',') +
                           QString::number(screenBottom - (origin.value(1) + y));
        const QString tail = QStringLiteral(" à ") + at + QStringLiteral(" (repère bas-gauche) : ") + place +
                             QStringLiteral(", app au premier plan");
        const QString n = QString::number(count);
        return QStringList{QStringLiteral("clic enfoncé (n° ") + n + QStringLiteral(", pression 1.0)") + tail,
                           QStringLiteral("clic relâché (n° ") + n + QStringLiteral(", pression 0.0)") +
                               tail};
    };
    const QString feuille = QStringLiteral("fenêtre « Ma feuille » (active), vue ");
    QStringList expected{QStringLiteral("lancement de l'app")};
    expected << click("fenetre", 20, 20, 1, feuille + QStringLiteral("QPushButton, déplaçable oui"))
             // the right click is not traced
             << click("fenetre", 200, 150, 1, feuille + QStringLiteral("QWidget, déplaçable oui"))
             << click("fenetre", 400, 50, 1, feuille + QStringLiteral("aucune, déplaçable oui"))
             << click("fenetre", 200, 150, 1, feuille + QStringLiteral("QWidget, déplaçable oui"))
             << click("fenetre", 200, 150, 2, feuille + QStringLiteral("QWidget, déplaçable oui"))
             << click("feuille", 50, 50, 1,
                      QStringLiteral("fenêtre « Feuille » (active), vue SheetWindow, déplaçable non"))
             << click("feuille", 50, 50, 1,
                      QStringLiteral("fenêtre « Feuille » (active), vue SheetWindow, déplaçable par le fond"))
             << click("nue", 10, 10, 1, QStringLiteral("hors fenêtre"));
    // The whole list is compared, in order: the launch line and two lines for each of eight
    // clicks, 17 in all. An entry for the right click would make it fail.
    EXPECT_EQ(messages(entries()), expected);
}

TEST_F(JournalRun, ViewTreeDownToDepthSix)
{
    const ChildRun result = run(QStringLiteral("vues"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The absent window wrote nothing: one entry only.
    const QList<Entry> found = entries();
    ASSERT_EQ(found.size(), 1);
    QStringList lines = found.first().message.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("vues de la fenêtre (essai) :"));
    // Two spaces of indent per level, with places in window coordinates: each nested QWidget sits
    // 5,6 inside its parent, so the third line reads 10,12 and the deepest one 30,36.
    const QStringList chain{
        QStringLiteral("QWidget (0,0 400×300)"),
        QStringLiteral("  QWidget (5,6 290×190)"),
        QStringLiteral("    QWidget (10,12 280×180)"),
        QStringLiteral("      QWidget (15,18 270×170)"),
        QStringLiteral("        QWidget (20,24 260×160)"),
        QStringLiteral("          QWidget (25,30 250×150)"),
        QStringLiteral("            QWidget (30,36 240×140)"), // depth 6: its child is left out
        QStringLiteral("  QLabel (10,250 40×20), déplace la fenêtre, cachée"),
        QStringLiteral("  QGraphicsView (320,0 80×80)"),
    };
    ASSERT_GT(lines.size(), chain.size());
    // The lines between this head and the last three are not compared.
    EXPECT_EQ(lines.mid(0, chain.size()), chain);
    // Under the view's viewport, its scene items in window coordinates.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{
                  QStringLiteral("    QWidget (320,0 80×80)"),
                  QStringLiteral("      QGraphicsRectItem (330,20 30×40)"),
                  QStringLiteral("        QGraphicsEllipseItem (332,22 4×4), cachée"),
              }));
}
