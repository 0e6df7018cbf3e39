// The popup panel: where it goes next to its anchor, what closes it, and its look.
#include "Views/Shared/Popover.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Side = Popover::Side;

// Checks the popover in two ways: as plain geometry through Popover::place, which needs no widget,
// and as a real popup that is opened, closed, grabbed and resized. The table rows of this type
// feed the geometry test, with expected values that count the shadow margin as part of the widget.
// The widget tests share a small popover with one field, and most follow its closed signal, which
// has to come once for each opening however the popover goes away.
struct PlaceCase {
    const char *what;
    QRect anchor;
    QRect screen;
    Side preferred;
    Popover::Placement expected;
};

TEST(PopoverPlacement, SideSlideAndArrowFollowTheRoomOnScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize size(200, 100); // shadow margin 8 on each side
    // Positions are those of the whole widget, and 2 px stay free between the anchor and the
    // inside of the shadow margin. In the first row the anchor ends at y = 121, so the drawn part
    // starts at 123 and the widget at 123 − 8 = 115. The anchor's centre x is 420, which gives a
    // left of 420 − 100 = 320 and an arrow 100 along.
    const PlaceCase cases[] = {
        {"room below", {400, 100, 41, 21}, screen, Side::below, {{320, 115}, Side::below, 100}},
        {"no room below: above", {400, 750, 41, 21}, screen, Side::below, {{320, 656}, Side::above, 100}},
        {"room above", {400, 300, 41, 21}, screen, Side::above, {{320, 206}, Side::above, 100}},
        {"no room above: below", {400, 20, 41, 21}, screen, Side::above, {{320, 35}, Side::below, 100}},
        {"left edge: slid, arrow at its first place", {0, 100, 41, 21}, screen, Side::below, {{-8, 115}, Side::below, 28}},
        {"right edge: slid, arrow at its last place", {960, 100, 41, 21}, screen, Side::below, {{808, 115}, Side::below, 172}},
        {"room on the right", {400, 300, 41, 21}, screen, Side::right, {{435, 260}, Side::right, 50}},
        {"no room on the right: left", {900, 300, 41, 21}, screen, Side::right, {{706, 260}, Side::left, 50}},
        {"no room on the left: right", {50, 300, 41, 21}, screen, Side::left, {{85, 260}, Side::right, 50}},
        {"low screen: slid up inside", {400, 760, 41, 21}, screen, Side::right, {{435, 708}, Side::right, 62}},
        {"fits nowhere: preferred kept when roomier", {400, 60, 41, 21}, {0, 0, 1000, 150}, Side::below, {{320, 75}, Side::below, 100}},
        {"fits nowhere: the roomier side", {400, 60, 41, 21}, {0, 0, 1000, 150}, Side::above, {{320, 75}, Side::below, 100}},
        {"second screen", {1930, 500, 41, 21}, {1920, 0, 1280, 1024}, Side::below, {{1912, 515}, Side::below, 38}},
    };
    // A slide may push the shadow margin off the screen, but no more. In the left edge row the
    // anchor's centre is 20, so the popover would start at −80; it is held at −8 and the arrow
    // moves to 20 + 8 = 28 to stay on the anchor.
    for (const PlaceCase &c : cases) {
        // In the two rows with a 150 px high screen there are 60 px above the anchor and 69 below,
        // too little either way, so both preferences end up below.
        const Popover::Placement got = Popover::place(c.anchor, size, c.screen, c.preferred);
        EXPECT_EQ(got.topLeft, c.expected.topLeft) << c.what;
        EXPECT_EQ(got.side, c.expected.side) << c.what;
        EXPECT_EQ(got.arrowAt, c.expected.arrowAt) << c.what;
    }
}

// A popover holding one line edit, the usual first focus of a popover.
struct FieldPopover : Popover {
    FieldPopover()
    {
        // A layout installed on the popover makes it the parent of the widgets added, so the label
        // and the field are deleted with it.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(new QLabel(QStringLiteral("Mon cadeau")));
        field = new QLineEdit;
        field->setFixedWidth(200);
        layout->addWidget(field);
    }
    QLineEdit *field = nullptr;
};

// A window under the popup that counts the presses it receives.
struct PressCounter : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST(Popover, EscapeClosesOnceAndAReopeningClosesOnceMore)
{
    FieldPopover popover;
    QSignalSpy closed(&popover, &Popover::closed);
    popover.popUp(QRect(300, 200, 40, 20), Side::below);
    popover.field->setFocus();
    ASSERT_TRUE(popover.isOpen());
    EXPECT_EQ(QApplication::activePopupWidget(), &popover);

    // The key goes to the focused field and not to the popover, so this also covers Escape getting
    // from a child to the panel.
    QTest::keyClick(popover.field, Qt::Key_Escape);
    EXPECT_FALSE(popover.isOpen());
    EXPECT_FALSE(popover.isVisible());
    // Both calls act on a popover that is already closed, and neither may emit closed again.
    popover.close();
    popover.hide();
    EXPECT_EQ(closed.count(), 1);

    popover.popUp(QRect(300, 200, 40, 20), Side::right);
    EXPECT_EQ(closed.count(), 1);
    popover.close();
    EXPECT_EQ(closed.count(), 2);
}

TEST(Popover, AnOutsideClickClosesItAndIsNotReplayedToWhatWasClicked)
{
    PressCounter window;
    window.setGeometry(0, 0, 600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    FieldPopover popover;
    QSignalSpy closed(&popover, &Popover::closed);
    popover.popUp(QRect(100, 100, 40, 20), Side::below);
    ASSERT_TRUE(popover.isOpen());

    // The press goes where the pointer is; the open popup takes it and closes.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(500, 400));
    QCoreApplication::processEvents();
    EXPECT_FALSE(popover.isOpen());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(window.presses, 0);

    // With no popup open the same click reaches the window.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(500, 400));
    // The same spot does count a press here, which shows that the earlier zero came from the open
    // popup and not from a click that missed the window.
    EXPECT_EQ(window.presses, 1);
    EXPECT_EQ(closed.count(), 1);
}

TEST(Popover, ClosedOnceWhenDestroyedOpen)
{
    int count = 0;
    {
        FieldPopover popover;
        // The signal has to be emitted before QObject's destructor drops the connections. The
        // counter sits outside the block because it must outlive the popover.
        QObject::connect(&popover, &Popover::closed, [&] { ++count; });
        popover.popUp(QRect(100, 100, 40, 20), Side::below);
    }
    EXPECT_EQ(count, 1);
}

TEST(Popover, APanelWithItsArrowTowardTheAnchorOverTransparency)
{
    const QColor panel = Popover::lightPalette().color(QPalette::Window);
    for (const Side side : {Side::below, Side::above, Side::right, Side::left}) {
        FieldPopover popover;
        popover.popUp(QRect(400, 300, 40, 20), side);
        // The sample points depend on the side, so a popover that flipped for lack of room would
        // be probed at the wrong edge.
        ASSERT_EQ(popover.side(), side);
        const QImage image = popover.grab().toImage();
        const int w = image.width(), h = image.height();
        const int m = Popover::shadowMargin, a = Popover::arrowLength, at = popover.arrowAt();
        // The arrow sits on the edge facing the anchor, so a popover below it has the arrow on
        // top. The point is three pixels in from the shadow margin: the last row inside the margin
        // is h − m − 1, hence h − m − 4 at the bottom.
        const QPoint tip = side == Side::below ? QPoint(at, m + 3)
                           : side == Side::above ? QPoint(at, h - m - 4)
                           : side == Side::right ? QPoint(m + 3, at)
                                                 : QPoint(w - m - 4, at);
        // Beside the arrow, on the same edge, there is no panel.
        const QPoint beside = side == Side::below ? QPoint(at + 2 * Popover::arrowHalfWidth, m + 2)
                              : side == Side::above ? QPoint(at + 2 * Popover::arrowHalfWidth, h - m - 3)
                              : side == Side::right ? QPoint(m + 2, at + 2 * Popover::arrowHalfWidth)
                                                    : QPoint(w - m - 3, at + 2 * Popover::arrowHalfWidth);
        const QColor inTip = image.pixelColor(tip);
        EXPECT_GT(inTip.alpha(), 200) << int(side);
        EXPECT_LT(qAbs(inTip.red() - panel.red()) + qAbs(inTip.blue() - panel.blue()), 12) << int(side);
        EXPECT_LT(image.pixelColor(beside).alpha(), 60) << int(side);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << int(side);
        // The panel's corners are rounded.
        const QPoint corner(m + 1 + (side == Side::right ? a : 0), m + 1 + (side == Side::below ? a : 0));
        // The arrow length is added only for right and below, where the arrow takes up the left or
        // top edge and moves the panel's top-left corner inwards.
        EXPECT_LT(image.pixelColor(corner).alpha(), 255) << int(side);
        popover.close();
    }
}

} // namespace

namespace {

TEST(Popover, ContentThatGrowsWhileOpenKeepsTheArrowOnTheAnchor)
{
    FieldPopover popover;
    auto *more = new QLabel;
    popover.layout()->addWidget(more);
    const QRect anchor(300, 400, 40, 20);
    popover.popUp(anchor, Side::above);
    const int bottom = popover.geometry().bottom();
    const int height = popover.height();

    more->setText(QStringLiteral("une ligne\nune autre\net une autre"));
    // Changing the text only posts a layout request, so it is delivered here to have the popover
    // resized before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_GT(popover.height(), height);
    EXPECT_EQ(popover.geometry().bottom(), bottom); // grown upwards, away from the anchor
    EXPECT_EQ(popover.side(), Side::above);

    // Shrinking must hold the bottom edge too, since the arrow is on it when the popover is above.
    more->setText(QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    EXPECT_EQ(popover.height(), height);
    EXPECT_EQ(popover.geometry().bottom(), bottom);
}

} // namespace
