/*
 * Pins the theme's colours, the sheet space name and the grain texture. Colours are compared both
 * as exact component fractions and after conversion to QColor. The grain is checked by its format,
 * its opening bytes and its range, then against a generator seeded the same way, and must be one
 * shared image.
 */
#include "Support/Theme.h"

#include "Support/SeededRandom.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(Theme, ColoursAreTheIntegerComponentsOver255)
{
    EXPECT_EQ(Color::festiveRed.red, 0.7843137254901961);
    EXPECT_EQ(Color::festiveRed, (ThemeColor{200 / 255.0, 16 / 255.0, 46 / 255.0, 1}));
    EXPECT_EQ(Color::festiveGreen, (ThemeColor{30 / 255.0, 86 / 255.0, 49 / 255.0, 1}));
    EXPECT_EQ(Color::magazinePaper, (ThemeColor{251 / 255.0, 248 / 255.0, 241 / 255.0, 1}));

    const QColor red = Color::festiveRed.toQColor();
    EXPECT_EQ(red, red.toRgb()); // already an RGB colour
    EXPECT_EQ(red.rgba(), qRgba(200, 16, 46, 255));
    EXPECT_EQ(Color::magazinePaper.toQColor().rgb(), qRgb(251, 248, 241));
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(Color::festiveRed.toQColor(0.5).alpha(), 128);
}

TEST(Theme, SheetSpaceName)
{
    EXPECT_EQ(QString(Sheet::space), QStringLiteral("feuille"));
}

TEST(Theme, GrainTextureBytes)
{
    const QImage &grain = NoiseTexture::image();
    ASSERT_EQ(grain.size(), QSize(128, 128));
    EXPECT_EQ(grain.format(), QImage::Format_Grayscale8);
    // No padding between rows, which lets the scan below treat the image as 128 * 128 consecutive
    // bytes.
    EXPECT_EQ(grain.bytesPerLine(), 128);
    EXPECT_EQ(grain.devicePixelRatio(), 1.0);
    EXPECT_FALSE(grain.hasAlphaChannel());

    const uchar *bytes = grain.constBits();
    const std::vector<int> first(bytes, bytes + 8);
    EXPECT_EQ(first, (std::vector<int>{21, 216, 146, 117, 72, 120, 90, 47}));
    const auto [lo, hi] = std::minmax_element(bytes, bytes + 128 * 128);
    // A draw u becomes (2u - 1) * 110 + 128: 0 gives 18, and just under 1 gives just under 238,
    // truncated to 237.
    EXPECT_GE(*lo, 18);
    EXPECT_LE(*hi, 237);
    // The grain is noise, not a flat fill: most values occur.
    EXPECT_LT(*lo, 30);
    EXPECT_GT(*hi, 225);

    // Row 1 continues the sequence where row 0 ended.
    SeededRandom random(7);
    // Skips the draws of row 0, one per pixel.
    for (int i = 0; i < 128; ++i)
        random.unit();
    EXPECT_EQ(grain.constScanLine(1)[0], static_cast<uchar>((2 * random.unit() - 1) * 110 + 128));
}

TEST(Theme, GrainTextureIsBuiltOnce)
{
    const QImage &a = NoiseTexture::image();
    const QImage &b = NoiseTexture::image();
    // The same address shows that one stored image is returned, not an equal copy.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
}
