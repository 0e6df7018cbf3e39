// Where the sheet window opens: the computed frame for screens of several heights, and when a frame
// saved by an earlier run is kept.
#include "App/SheetFrame.h"
#include "RectPrinter.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

TEST(SheetFrame, StandsAtTheTopRightOfTheAvailableArea)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        QRectF available;
        QRect frame;
    };
    const Case cases[] = {
        {{0, 0, 800, 800}, {234, 10, 526, 737}},      // the offscreen screen: widest sheet, height rounded up
        {{0, 0, 1440, 900}, {874, 10, 526, 737}},     // 736.27 high
        {{0, 0, 1440, 560}, {1027, 10, 373, 520}},    // c = 316.98: between the bounds
        {{0, 0, 1440, 500}, {1044, 10, 356, 496}},    // the narrowest sheet, reaching below the area
        {{0, 0, 1440, 200}, {1044, 10, 356, 496}},
        {{1920, 27, 1920, 1053}, {3274, 37, 526, 737}}, // a second screen under a top panel
        {{0, 0, 1440, nan}, {874, 10, 526, 737}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SheetFrame::computed(c.available), c.frame) << c.available.height();
}

TEST(SheetFrame, KeepsASavedFrameOnlyWhereAScreenIs)
{
    const QRect computed(234, 10, 526, 737);
    const QList<QRect> screens{QRect(0, 0, 800, 800), QRect(800, 0, 1280, 1024)};
    struct Case {
        std::optional<QRect> saved;
        QRect chosen;
    };
    const Case cases[] = {
        {std::nullopt, computed},
        {QRect(100, 50, 526, 737), QRect(100, 50, 526, 737)},
        {QRect(1500, 200, 526, 737), QRect(1500, 200, 526, 737)}, // on the second screen
        {QRect(-500, -700, 526, 737), QRect(-500, -700, 526, 737)}, // a corner still on screen
        {QRect(5000, 5000, 526, 737), computed},                   // its screen is gone
        {QRect(-600, 0, 526, 737), computed},
        {QRect(100, 50, 0, 0), computed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SheetFrame::chosen(computed, c.saved, screens), c.chosen) << (c.saved ? *c.saved : QRect());
}

TEST(SheetFrame, IsSavedAndReadBackUnderOneKey)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("reglages.ini")), QSettings::IniFormat);
    EXPECT_FALSE(SheetFrame::saved(settings).has_value());
    SheetFrame::save(settings, QRect(100, 50, 526, 737));
    settings.sync();
    QSettings again(dir.filePath(QStringLiteral("reglages.ini")), QSettings::IniFormat);
    EXPECT_EQ(SheetFrame::saved(again), QRect(100, 50, 526, 737));
    again.setValue(SheetFrame::settingsKey, QStringLiteral("n'importe quoi"));
    EXPECT_FALSE(SheetFrame::saved(again).has_value());
}
