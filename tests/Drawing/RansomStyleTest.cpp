/*
 * Checks how a 64-bit seed becomes the look of one title letter. The first test compares five
 * fixed seeds with stored table rows and numbers; the second checks the font and palette tables,
 * then sweeps 286 seeds to see that sizes, angles, shifts and paddings stay in their ranges.
 * RansomStyle::make takes nothing but the seed, so no title or layout is needed here.
 */
#include "Drawing/RansomStyle.h"

#include "Platform/FontBook.h"

#include <gtest/gtest.h>

namespace {

// fontRow and paletteRow index the tables returned by fonts() and palettes(), so reordering either
// table breaks these cases even if the numbers drawn from the seed stay the same.
struct StyleCase {
    const char *letter;
    std::uint64_t seed;
    int fontRow;
    int paletteRow;
    double size, rotation, dy, paddingH, paddingTop, paddingBottom; // from an independent SplitMix64
};

} // namespace

TEST(RansomStyle, DrawnFromTheSeed)
{
    // The first seed is that of "A" at position 0: 13 + 65 × 2654435761 = 0x282c15e5fe.
    const StyleCase cases[] = {
        {"A at 0", 0x282c15e5fe, 3, 6, 31.235442159262281, -4.441049297390399, -0.46872954647874199,
         4.1661475425107639, 1.3572687208504988, 0.41859176578436896},
        {"N at 0", 0x3034e713fb, 9, 10, 30.516964529097425, 1.9293143370178143, -1.8878334150711,
         3.6783376775801853, 2.7356157684325169, 0.80661551751660676},
        {"composed ê at 2", 0x913cecb64a, 8, 1, 32.407032759239918, -7.5825778256062755, 2.1770932697734704,
         5.0158533289287677, 2.4917080614018698, 2.1504409269011995},
        {"decomposed e at 2", 0x3e6be303a4, 0, 5, 26.754601571175272, 5.4304344530006201, -1.5119961732990872,
         3.7798059829877935, 3.684133874542062, 3.0689129464838696},
        {"gift at 0", 0x134b5dc28553e, 4, 1, 27.311450884729926, -7.2470445513181971, 1.4869702790237476,
         3.3878722605089528, 3.1387786126962696, 2.6703842218113247},
    };
    for (const StyleCase &c : cases) {
        SCOPED_TRACE(c.letter);
        const RansomStyle style = RansomStyle::make(c.seed);
        const RansomStyle::Palette palette = RansomStyle::palettes()[std::size_t(c.paletteRow)];
        EXPECT_EQ(style.font, RansomStyle::fonts()[std::size_t(c.fontRow)].name);
        EXPECT_EQ(style.background, QColor::fromRgb(palette.background));
        EXPECT_EQ(style.foreground, QColor::fromRgb(palette.foreground));
        EXPECT_DOUBLE_EQ(style.size, c.size);
        EXPECT_DOUBLE_EQ(style.rotation, c.rotation);
        EXPECT_DOUBLE_EQ(style.dy, c.dy);
        EXPECT_DOUBLE_EQ(style.paddingH, c.paddingH);
        EXPECT_DOUBLE_EQ(style.paddingTop, c.paddingTop);
        EXPECT_DOUBLE_EQ(style.paddingBottom, c.paddingBottom);
        EXPECT_EQ(RansomStyle::make(c.seed), style);
    }
    // "A": font row 3, colours 0xFFD6E0 on 0x1D3557.
    const RansomStyle a = RansomStyle::make(0x282c15e5fe);
    // The loop above takes its expected names and colours from the tables themselves; these
    // literals also catch a change inside a table row.
    EXPECT_EQ(a.font, QStringLiteral("AmericanTypewriter-Bold"));
    EXPECT_EQ(a.background, QColor(255, 214, 224));
    EXPECT_EQ(a.foreground, QColor(29, 53, 87));
}

TEST(RansomStyle, TablesAndRanges)
{
    // Fatal, because rows 7 and 16 are indexed directly further down.
    ASSERT_EQ(RansomStyle::fonts().size(), 18u);
    ASSERT_EQ(RansomStyle::palettes().size(), 12u);
    // Every title font has its installed stand-in; the rows keep their own scales.
    for (const RansomStyle::FontRow &row : RansomStyle::fonts())
        EXPECT_TRUE(FontBook::face(row.name)) << row.name.toStdString();
    EXPECT_EQ(RansomStyle::fonts()[16].name, QStringLiteral("SnellRoundhand-Black"));
    EXPECT_DOUBLE_EQ(RansomStyle::fonts()[16].scale, 1.1);
    EXPECT_DOUBLE_EQ(RansomStyle::fonts()[7].scale, 0.85);

    for (std::uint64_t seed = 0; seed < 2000; seed += 7) {
        const RansomStyle style = RansomStyle::make(seed * 2654435761ull);
        // Stays 0 if the style's font is in no row, which the assertion after the loop turns into
        // a failure.
        double scale = 0;
        for (const RansomStyle::FontRow &row : RansomStyle::fonts()) {
            if (row.name == style.font)
                scale = row.scale;
        }
        ASSERT_GT(scale, 0);
        // The lower end is included and the upper is not: a row scaled 1.1 gives sizes from 29.04
        // up to, but not reaching, 38.28.
        EXPECT_GE(style.size, 0.88 * 30 * scale);
        EXPECT_LT(style.size, 1.16 * 30 * scale);
        EXPECT_TRUE(style.rotation >= -9 && style.rotation < 9);
        EXPECT_TRUE(style.dy >= -3 && style.dy < 3);
        EXPECT_TRUE(style.paddingH >= 2.5 && style.paddingH < 6);
        EXPECT_TRUE(style.paddingTop >= 0 && style.paddingTop < 4);
        EXPECT_TRUE(style.paddingBottom >= 0 && style.paddingBottom < 4);
    }
}
