/*
 * Checks on small drawn masks how MaskChoice picks what to cut out. The first test gives subject()
 * a learned mask and expects the blocks worth keeping, or a refusal. The second gives thing() a
 * learned subject with a cut made from a plain ground, and expects either the larger thing the
 * subject belongs to or the subject unchanged. Masks are built from rectangles, and the chosen
 * bytes are compared exactly, so one pixel too many or too few fails.
 */
#include "Import/MaskChoice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Left, top, width and height in pixels; the right and bottom ends are exclusive, so a block at y
// 20 of height 30 covers rows 20 to 49.
struct Block {
    int x, y, w, h;
};

// A 100 × 80 mask with the given blocks inside.
SubjectMasker::Mask maskOf(const std::vector<Block> &blocks, double certainty = 0.95)
{
    SubjectMasker::Mask mask{100, 80, std::vector<std::uint8_t>(100 * 80, 0), certainty};
    // Blocks may overlap, but they must lie within 100 × 80: nothing is clipped, and a block past
    // the right edge would spill into the next row.
    for (const Block &b : blocks)
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x)
                mask.bytes[static_cast<size_t>(y * 100 + x)] = 255;
    return mask;
}

} // namespace

TEST(MaskChoice, KeepsTheSubjectAPersonWouldCutOrRefuses)
{
    const Block body{30, 20, 30, 30};
    const Block legs{40, 52, 4, 10};      // 2 px below the body
    const Block farAnimal{85, 2, 8, 8};   // small, far from the body
    const Block secondToy{2, 55, 20, 20}; // of comparable size, apart
    const Block speck{90, 70, 2, 2};
    struct Case {
        const char *name;
        SubjectMasker::Mask learned;
        std::optional<std::vector<Block>> subject; // none: refused
    };
    SubjectMasker::Mask shortBytes = maskOf({body});
    // The mask still claims 100 × 80, so 8000 bytes are expected and 100 are there; it must be
    // refused rather than read past its end.
    shortBytes.bytes.resize(100);
    // Size relative to the body decides what stays: the second toy has 400 pixels against the
    // body's 900 and is kept, the far animal has 64 and is dropped. Two equal halves of 1800
    // pixels are refused, as are four equal spots.
    const Case cases[] = {
        {"one confident subject", maskOf({body}), std::vector<Block>{body}},
        {"its legs come along", maskOf({body, legs}), std::vector<Block>{body, legs}},
        {"a far smaller animal and a speck are left out", maskOf({body, farAnimal, speck}),
         std::vector<Block>{body}},
        {"a second toy of comparable size stays", maskOf({body, secondToy}),
         std::vector<Block>{body, secondToy}},
        {"the network unsure (a chip of a board)", maskOf({body}, 0.66), std::nullopt},
        {"scattered spots", maskOf({{5, 5, 12, 12}, {60, 10, 12, 12}, {20, 50, 12, 12}, {75, 60, 12, 12}}),
         std::nullopt},
        {"a subject torn in two halves", maskOf({{10, 10, 30, 60}, {60, 10, 30, 60}}), std::nullopt},
        {"specks only", maskOf({speck, {10, 10, 3, 3}}), std::nullopt},
        {"bytes missing", shortBytes, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<SubjectMasker::Mask> chosen = MaskChoice::subject(c.learned);
        ASSERT_EQ(chosen.has_value(), c.subject.has_value()) << c.name;
        if (chosen) {
            EXPECT_TRUE(chosen->bytes == maskOf(*c.subject).bytes) << c.name;
        }
    }
}

TEST(MaskChoice, TheThingTheLearnedSubjectBelongsToOnAPlainGround)
{
    // The learned subject against the cut from a plain ground (100 × 80 masks unless told).
    const Block chip{40, 30, 12, 10};
    const Block board{8, 6, 84, 68};
    // The sleeves overlap the body and reach past it on both sides, so the shape does not fill its
    // bounding box; the shirt must still be chosen over the print.
    const SubjectMasker::Mask shirt = maskOf({{30, 20, 40, 55}, {15, 20, 70, 15}}); // body and sleeves
    SubjectMasker::Mask boardAtTwice{200, 160, std::vector<std::uint8_t>(200 * 160, 0), 1};
    // The board with each coordinate doubled: columns 16 to 183 and rows 12 to 147, so bringing it
    // down to 100 × 80 must give exactly board.
    for (int y = 12; y < 148; ++y)
        for (int x = 16; x < 184; ++x)
            boardAtTwice.bytes[static_cast<size_t>(y * 200 + x)] = 255;
    struct Case {
        const char *name;
        SubjectMasker::Mask subject;
        SubjectMasker::Mask ground;
        SubjectMasker::Mask chosen;
    };
    // The ground's cut wins when it holds the subject and looks like one thing, even if the frame
    // cuts it, as long as it is a compact block. Otherwise the subject stays: the tower spreads
    // out down to the bottom edge, and in the half case 600 of the subject's 1200 pixels are
    // covered, which is not enough.
    const Case cases[] = {
        {"a chip of a board standing apart", maskOf({chip}), maskOf({board}), maskOf({board})},
        {"the board cut at another size", maskOf({chip}), boardAtTwice, maskOf({board})},
        {"a print on a T-shirt", maskOf({{38, 28, 24, 18}}), shirt, shirt},
        {"a board the frame cuts: a compact block", maskOf({chip}), maskOf({{0, 0, 100, 72}}),
         maskOf({{0, 0, 100, 72}})},
        {"the same thing found by both", maskOf({board}), maskOf({board}), maskOf({board})},
        {"a rocket on a tower that runs out of the frame", maskOf({{45, 10, 6, 30}}),
         maskOf({{45, 10, 6, 30}, {30, 40, 40, 40}, {10, 70, 80, 10}}), maskOf({{45, 10, 6, 30}})},
        {"the ground's cut elsewhere", maskOf({chip}), maskOf({{60, 40, 35, 35}}), maskOf({chip})},
        {"the ground's cut over half the subject", maskOf({{20, 20, 40, 30}}), maskOf({{40, 10, 50, 60}}),
         maskOf({{20, 20, 40, 30}})},
        {"nothing on the ground", maskOf({chip}), maskOf({}), maskOf({chip})},
    };
    for (const Case &c : cases) {
        const SubjectMasker::Mask chosen = MaskChoice::thing(c.subject, c.ground);
        // The result has the subject's size and certainty even when the ground's bytes are chosen:
        // the doubled board is 200 wide with certainty 1, yet 100 and 0.95 come out.
        EXPECT_EQ(chosen.width, c.subject.width) << c.name;
        EXPECT_EQ(chosen.certainty, c.subject.certainty) << c.name;
        EXPECT_TRUE(chosen.bytes == c.chosen.bytes) << c.name;
    }
}
