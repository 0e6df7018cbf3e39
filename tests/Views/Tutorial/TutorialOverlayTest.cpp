/*
 * Checks the tour's overlay from the outside: clicks and key presses go in through a real graphics
 * view and scene, and the results are read from the tour's state, the card's layout and rendered
 * pixels. The fixture ties a Tutorial to a TutorialOverlay, with a hand-driven scheduler and frame
 * clock, so fades move only when a test advances the clock. Step and visibility changes in the
 * tour take effect at once, while the overlay stays on screen until its fade has run, which is why
 * many tests settle before looking. The two layout tests need no scene and call TutorialCard
 * directly.
 */
#include "../../Drawing/Renders.h"
#include "../KeepRender.h"
#include "Drawing/TutorialCard.h"
#include "Support/Scheduler.h"
#include "Support/Theme.h"
#include "Views/Motion/FrameClock.h"
#include "Views/Tutorial/Tutorial.h"
#include "Views/Tutorial/TutorialOverlay.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The overlay over a 400 × 560 sheet in a shown view, with the tour open and at rest.
struct OverlayFixture : ::testing::Test {
    // Declaration order matters from here on: the settings need the folder's path, the tour needs
    // the settings and scheduler, and the overlay needs the tour and clock. Destruction runs
    // backwards, so the scene deletes its overlay while the tour and clock still exist.
    QTemporaryDir folder;
    ManualScheduler scheduler;
    ManualFrameClock clock;
    QSettings settings{folder.filePath("t.ini"), QSettings::IniFormat};
    Tutorial tutorial{settings, scheduler, [](const QString &) {}};
    QGraphicsScene scene;
    // A raw pointer, because the scene takes ownership in SetUp.
    TutorialOverlay *overlay = new TutorialOverlay(tutorial, clock);
    QGraphicsView view{&scene};

    void SetUp() override
    {
        scene.addItem(overlay);
        overlay->setLayerRect(QRectF(0, 0, 400, 560));
        scene.setSceneRect(0, 0, 400, 560);
        // Without a frame, the viewport keeps the full 400 × 560 and matches the scene rectangle,
        // so sheet and view coordinates agree one to one.
        view.setFrameShape(QFrame::NoFrame);
        view.resize(400, 560);
        view.show();
        tutorial.show();
        settle();
    }

    // Jumps far enough for a running fade to end.
    void settle() { clock.advance(2); }
    // Reads through a separate QSettings object, and a missing key counts as false.
    bool seen() const { return QSettings(folder.filePath("t.ini"), QSettings::IniFormat).value("tutoVu").toBool(); }

    void click(QPointF inOverlay)
    {
        // The click goes to the viewport, which is where a graphics view receives its mouse
        // events, after mapping overlay to scene to view.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(overlay->mapToScene(inOverlay)));
    }
    // A point inside a box of the card, in the overlay.
    QPointF onCard(const QRectF &box) const { return overlay->cardRect().topLeft() + box.center(); }

    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        // Sent straight to the overlay, so the tests do not depend on the window being active or
        // the item having focus.
        scene.sendEvent(overlay, &press);
    }

    QImage rendered()
    {
        QImage image(QSize(400, 560), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source and target rectangles are equal, so a pixel of the image has the same coordinates
        // as the point of the sheet it shows.
        scene.render(&painter, QRectF(0, 0, 400, 560), QRectF(0, 0, 400, 560));
        return image;
    }
};

TEST_F(OverlayFixture, EachStepOffersItsButtonAndLinks)
{
    struct Row {
        const char *button;
        bool back, skip;
    };
    // One row per step: the first has no way back and the last has nothing left to skip.
    const Row rows[] = {{"Suivant", false, true},
                        {"Suivant", true, true},
                        {"Suivant", true, true},
                        {"Suivant", true, true},
                        {"C'est parti !", true, false}};
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        const TutorialCard::Content &c = overlay->card().content;
        EXPECT_EQ(c.index, step);
        EXPECT_EQ(c.button, QString::fromUtf8(rows[step].button));
        EXPECT_EQ(c.back.has_value(), rows[step].back);
        EXPECT_EQ(c.skip.has_value(), rows[step].skip);
        // A missing link must also leave a null box in the layout, not just an empty text.
        EXPECT_EQ(overlay->card().back.isNull(), !rows[step].back);
        EXPECT_EQ(overlay->card().skip.isNull(), !rows[step].skip);
        // Stops at step 4, because another next there would close the tour.
        if (step < 4)
            tutorial.next();
    }
}

TEST_F(OverlayFixture, ClicksOnTheCardsButtonAndLinksAndOnTheBackdrop)
{
    // The boxes are read again from the card before each click, since every step lays out its own.
    click(onCard(overlay->card().button));
    EXPECT_EQ(tutorial.step(), 1);
    click(onCard(overlay->card().back));
    EXPECT_EQ(tutorial.step(), 0);
    click(onCard(overlay->card().text)); // the card itself takes the click and does nothing
    EXPECT_TRUE(tutorial.isVisible());
    EXPECT_FALSE(seen());

    // A point near the sheet's corner, outside the card: the backdrop closes the tour and marks it
    // as seen.
    click(QPointF(5, 5));
    EXPECT_FALSE(tutorial.isVisible());
    EXPECT_TRUE(seen());
    settle();
    EXPECT_FALSE(overlay->isVisible()); // faded out: clicks reach the sheet again

    tutorial.show();
    settle();
    click(onCard(overlay->card().skip));
    EXPECT_FALSE(tutorial.isVisible());
}

TEST_F(OverlayFixture, ReturnGoesOnAndEscapeSkipsExceptOnTheLastStep)
{
    key(Qt::Key_Return);
    // Return and the keypad's Enter both go forward, from step 0 to 2.
    key(Qt::Key_Enter);
    EXPECT_EQ(tutorial.step(), 2);
    key(Qt::Key_Escape);
    EXPECT_FALSE(tutorial.isVisible());
    EXPECT_TRUE(overlay->handleKey(Qt::Key_Return) == false); // hidden: keys go elsewhere

    tutorial.show();
    // Showing again restarts at step 0, so four presses reach step 4, the last.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Return);
    ASSERT_EQ(tutorial.step(), 4);
    // False tells the caller that the key was not used; the last step offers no skip, and Escape
    // follows that.
    EXPECT_FALSE(overlay->handleKey(Qt::Key_Escape));
    EXPECT_TRUE(tutorial.isVisible());
    key(Qt::Key_Return);
    EXPECT_FALSE(tutorial.isVisible());
    EXPECT_EQ(tutorial.step(), 4);
}

TEST_F(OverlayFixture, FadesInAndOutAsAGroup)
{
    // Renders anew on each call and reads a backdrop pixel: 255 is bare white, and 255 × (1 −
    // 0.22) ≈ 199 is the full dimming.
    const auto backdrop = [&] { return Renders::at(rendered(), 3, 3).red(); };
    EXPECT_NEAR(backdrop(), 199, 2);
    tutorial.finish();
    clock.advance(0.1);
    EXPECT_TRUE(overlay->isVisible());
    // A value strictly between 199 and 255, with some margin, proves that the fade is under way
    // and not a sudden switch.
    const int leaving = backdrop();
    EXPECT_GT(leaving, 201);
    EXPECT_LT(leaving, 253);
    settle();
    EXPECT_EQ(backdrop(), 255);

    tutorial.show();
    EXPECT_EQ(backdrop(), 255); // the spring starts from nothing
    clock.advance(0.1);
    EXPECT_LT(backdrop(), 253);
    settle();
    EXPECT_NEAR(backdrop(), 199, 2);
}

TEST(TutorialCardLayout, WidthFollowsTheSheetUpTo340)
{
    // The width is the layer's minus 20, capped at 340 and never below 0: 359 gives 339, 360
    // reaches the cap, and 8 would give −12 and so becomes 0.
    const std::pair<double, double> cases[] = {{300, 280}, {359, 339}, {360, 340}, {600, 340}, {8, 0}};
    for (const auto &[layer, card] : cases)
        EXPECT_DOUBLE_EQ(TutorialCard::width(layer), card) << layer;
    const TutorialCard::Layout l = TutorialCard::layout({"gift.fill", "Titre", "Texte", 0, 5, "Suivant", {}, "Passer"}, 280);
    EXPECT_DOUBLE_EQ(l.size.width(), 280);
    // The button fills the card between margins of 22 on each side, here 236.
    EXPECT_DOUBLE_EQ(l.button.width(), 280 - 44);
}

TEST(TutorialCardLayout, RightToLeftTextMirrorsTheWholeCard)
{
    const TutorialCard::Content latin{"gift.fill", "Titre", "Bonjour", 1, 5, "Suivant", "Précédent", "Passer"};
    TutorialCard::Content hebrew = latin;
    // Only the text turns Hebrew; title, button and links stay Latin, so the text alone must
    // decide the direction.
    hebrew.text = QStringLiteral("שלום לך");
    const TutorialCard::Layout ltr = TutorialCard::layout(latin, 300);
    const TutorialCard::Layout rtl = TutorialCard::layout(hebrew, 300);
    EXPECT_EQ(ltr.direction, Qt::LeftToRight);
    EXPECT_EQ(rtl.direction, Qt::RightToLeft);
    EXPECT_LT(ltr.badge.left(), ltr.title.left());
    EXPECT_GT(rtl.badge.left(), rtl.title.left());
    // The same margin of 22, now measured from the right edge.
    EXPECT_DOUBLE_EQ(rtl.badge.right(), 300 - 22);
    EXPECT_LT(ltr.back.left(), ltr.skip.left());
    EXPECT_GT(rtl.back.left(), rtl.skip.left());
    EXPECT_GT(TutorialCard::dot(rtl, 0).left(), TutorialCard::dot(rtl, 4).left());

    const QImage image = Renders::render(rtl.size + QSizeF(40, 40), 2, [&](QPainter &p) {
        // Leaves a border of 20 around the card, which the sampled point below has to add: 20 +
        // 278 − 3 = 295 across, just inside the badge.
        p.translate(20, 20);
        TutorialCard::paint(p, rtl);
    });
    keepRender(image, "tutorial-rtl.png");
    EXPECT_LE(Renders::distance(Renders::at(image, 20 + rtl.badge.right() - 3, 20 + rtl.badge.center().y()),
                                Color::festiveGreen.toQColor()), 2);
}

TEST_F(OverlayFixture, DrawsTheDimmedSheetAndTheCard)
{
    keepRender(rendered(), "tutorial-step0.png");
    tutorial.next();
    settle();
    const QImage image = rendered();
    keepRender(image, "tutorial-step1.png");
    // A copy, so it can still be used for sampling after the tour has closed.
    const QRectF card = overlay->cardRect();
    const TutorialCard::Layout &l = overlay->card();
    // Backdrop: white under black at 0.22.
    EXPECT_LE(Renders::distance(Renders::at(image, 3, 3), QColor(199, 199, 199)), 2);
    // The card's boxes are relative to the card, so each point adds its corner. This one lies 4
    // from the left edge, within the empty margin.
    EXPECT_LE(Renders::distance(Renders::at(image, card.left() + 4, card.center().y()), TutorialCard::cardColor()), 2);
    EXPECT_LE(Renders::distance(Renders::at(image, card.left() + l.button.left() + 20, card.top() + l.button.center().y()),
                                Color::festiveRed.toQColor()), 2);
    EXPECT_LE(Renders::distance(Renders::at(image, card.left() + l.badge.left() + 3, card.top() + l.badge.center().y()),
                                Color::festiveGreen.toQColor()), 2);
    const QRectF current = TutorialCard::dot(l, 1).translated(card.topLeft());
    // The dot of the current step, index 1, is red; its tolerance is wider than that of the larger
    // areas.
    EXPECT_LE(Renders::distance(Renders::at(image, current.center().x(), current.center().y()),
                                Color::festiveRed.toQColor()), 4);

    tutorial.finish();
    settle();
    const QImage gone = rendered();
    // Exact white with no tolerance: nothing of the overlay may remain after the fade.
    EXPECT_EQ(Renders::at(gone, 3, 3), QColor(Qt::white));
    EXPECT_EQ(Renders::at(gone, card.center().x(), card.center().y()), QColor(Qt::white));
}

} // namespace
