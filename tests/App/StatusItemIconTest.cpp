// The status item's gift as a panel shows it: drawn over a dark and a light panel at the tray's
// sizes, it must stand out from both, since not every panel recolours its icons.
#include "LaunchedFixture.h"

#include <QPainter>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor &c)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// WCAG's contrast ratio, from 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of the pixels the icon covers (at least half opaque), the share that differs from the panel by at
// least the 3:1 asked of graphics.
double standingOut(const QIcon &icon, int side, const QColor &panel)
{
    const QImage alone = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shown(alone.size(), QImage::Format_RGB32);
    shown.fill(panel);
    QPainter(&shown).drawImage(0, 0, alone);
    int covered = 0, distinct = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            if (qAlpha(alone.pixel(x, y)) < 128)
                continue;
            ++covered;
            if (contrast(shown.pixelColor(x, y), panel) >= 3)
                ++distinct;
        }
    }
    return covered ? double(distinct) / covered : 0;
}

TEST_F(Launched, TheStatusItemsGiftStandsOutOnDarkAndLightPanels)
{
    launch({{QStringLiteral("tutoVu"), true}});
    const QIcon icon = app->delegate().statusItem()->trayIcon()->icon();
    ASSERT_FALSE(icon.isNull());
    const struct {
        const char *panel;
        QColor colour;
    } panels[] = {{"dark", QColor(0x20, 0x20, 0x20)}, {"light", QColor(0xf0, 0xf0, 0xf0)}};
    for (const auto &panel : panels) {
        for (const int side : {16, 22, 32}) {
            SCOPED_TRACE(std::string(panel.panel) + " panel, " + std::to_string(side) + " px");
            // Most of it stands out (its red), whatever may not (a ribbon of gold on a light panel).
            EXPECT_GE(standingOut(icon, side, panel.colour), 0.6);
        }
    }
}

} // namespace
