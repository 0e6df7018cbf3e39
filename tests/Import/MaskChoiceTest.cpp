#include "Import/MaskChoice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Block {
    int x, y, w, h;
};

// A 100 × 80 mask with the given blocks inside.
SubjectMasker::Mask maskOf(const std::vector<Block> &blocks, double certainty = 0.95)
{
    SubjectMasker::Mask mask{100, 80, std::vector<std::uint8_t>(100 * 80, 0), certainty};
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
    shortBytes.bytes.resize(100);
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
