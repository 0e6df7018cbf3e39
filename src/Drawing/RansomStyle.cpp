/*
 * Turns a seed into the look of one letter. A generator started from that seed first picks a row
 * from each of two constant tables, then draws the size, turn, shift and paddings in turn. Nothing
 * is stored between calls, so the same seed gives the same style again as long as the tables and
 * the order of the draws stay as they are.
 */
#include "Drawing/RansomStyle.h"

#include "Support/SeededRandom.h"

const std::vector<RansomStyle::FontRow> &RansomStyle::fonts()
{
    // Built on the first call and shared from then on. The seed picks by position, so inserting or
    // moving a row changes the font of existing letters.
    static const std::vector<FontRow> rows{
        {QStringLiteral("Didot-Bold"), 1.0},
        {QStringLiteral("Futura-CondensedExtraBold"), 1.05},
        {QStringLiteral("Impact"), 0.95},
        {QStringLiteral("AmericanTypewriter-Bold"), 0.95},
        {QStringLiteral("Georgia-Bold"), 1.0},
        {QStringLiteral("Rockwell-Bold"), 0.95},
        {QStringLiteral("Copperplate-Bold"), 0.92},
        {QStringLiteral("Chalkduster"), 0.85},
        {QStringLiteral("MarkerFelt-Wide"), 1.0},
        {QStringLiteral("AvenirNext-Heavy"), 0.95},
        {QStringLiteral("Baskerville-BoldItalic"), 1.05},
        {QStringLiteral("HelveticaNeue-CondensedBlack"), 1.05},
        {QStringLiteral("CourierNewPS-BoldMT"), 1.0},
        {QStringLiteral("Cochin-Bold"), 1.05},
        {QStringLiteral("BodoniSvtyTwoITCTT-Bold"), 1.0},
        {QStringLiteral("Phosphate-Solid"), 0.95},
        {QStringLiteral("SnellRoundhand-Black"), 1.1},
        {QStringLiteral("Noteworthy-Bold"), 1.0},
    };
    return rows;
}

const std::vector<RansomStyle::Palette> &RansomStyle::palettes()
{
    static const std::vector<Palette> rows{
        {0xC8102E, 0xFFFFFF}, {0x1E5631, 0xF7E7A1}, {0xF4E9D8, 0x111111}, {0xFFFFFF, 0xC8102E},
        {0x111111, 0xF2C94C}, {0xF2C94C, 0x7A1F1F}, {0xFFD6E0, 0x1D3557}, {0x1D3557, 0xFFFFFF},
        {0xE9F5DB, 0x1E5631}, {0xFFFFFF, 0x111111}, {0xFFF3B0, 0xC8102E}, {0x8ECAE6, 0x023047},
    };
    return rows;
}

RansomStyle RansomStyle::make(std::uint64_t seed)
{
    SeededRandom random(seed);
    const FontRow &font = random.pick(fonts());
    const Palette &palette = random.pick(palettes());
    RansomStyle style;
    style.font = font.name;
    // The table values carry no alpha byte; QColor::fromRgb ignores alpha and yields an opaque
    // colour.
    style.background = QColor::fromRgb(palette.background);
    style.foreground = QColor::fromRgb(palette.foreground);
    // With a font scale of 0.95 the base is 28.5, so the size falls between 25.08 and 33.06.
    style.size = random.uniform(0.88, 1.16) * (30 * font.scale);
    style.rotation = random.uniform(-9, 9);
    style.dy = random.uniform(-3, 3);
    style.paddingH = random.uniform(2.5, 6);
    style.paddingTop = random.uniform(0, 4);
    style.paddingBottom = random.uniform(0, 4);
    return style;
}
