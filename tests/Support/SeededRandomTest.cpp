/*
 * Pins the exact output of the seeded generator, so that whatever is derived from a seed stays
 * reproducible. Known draws are compared as exact doubles, and raw values against a SplitMix64
 * written out here. The derived helpers are checked against a twin generator with the same seed,
 * which stays in step only while both have made the same number of draws.
 */
#include "Support/SeededRandom.h"

#include <gtest/gtest.h>

TEST(SeededRandom, KnownUnitDraws)
{
    SeededRandom zero(0);
    EXPECT_EQ(zero.unit(), 0.43152799704850997);
    EXPECT_EQ(zero.unit(), 0.026433771592597743);
    EXPECT_EQ(zero.unit(), 0.9708819781538285);

    SeededRandom seven(7);
    EXPECT_EQ(seven.unit(), 0.01678829452815611);
    EXPECT_EQ(seven.unit(), 0.9007606806068834);
}

TEST(SeededRandom, FirstValueIsSecondOfStandardSplitMix)
{
    // Standard SplitMix64 from state 0: second output.
    std::uint64_t s = 0;
    auto standard = [&s] {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    // Discards the reference's first output, since the generator starts at the second.
    standard();
    EXPECT_EQ(SeededRandom(0).next(), standard());
}

TEST(SeededRandom, CopiesAndReferencesContinueTheSequence)
{
    SeededRandom a(42);
    a.next();
    SeededRandom b = a;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.next(), b.next());

    auto drawTwice = [](SeededRandom &r) { r.next(); r.next(); };
    SeededRandom c(9), d(9);
    drawTwice(c);
    d.next();
    d.next();
    EXPECT_EQ(c.next(), d.next());
}

TEST(SeededRandom, UniformAndPick)
{
    SeededRandom a(3), b(3);
    const double u = b.unit();
    // The span is what 1.16 - 0.88 gives in doubles, not 0.28, because the comparison is exact.
    EXPECT_EQ(a.uniform(0.88, 1.16), 0.88 + 0.2799999999999999 * u);

    SeededRandom one(5), ref(5);
    const std::vector<int> single{17};
    EXPECT_EQ(one.pick(single), 17);
    // Even a one-element pick consumes one draw.
    ref.next();
    EXPECT_EQ(one.state, ref.state);

    SeededRandom p(11), q(11);
    const std::vector<char> letters{'a', 'b', 'c'};
    // A unit of 0.5 would give 1.5, truncated to index 1, 'b'.
    const auto index = static_cast<std::size_t>(3 * q.unit()) % 3;
    EXPECT_EQ(p.pick(letters), letters[index]);
}
