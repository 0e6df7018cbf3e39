/*
 * Checks a value holder that calls its subscribers with the current value on subscribing and again
 * on every set. Each subscription lasts as long as its Subscription object or until it is
 * cancelled, so the tests control scopes, moves and resets to see who is still told.
 */
#include "Support/Published.h"

#include <gtest/gtest.h>
#include <optional>

TEST(Published, ReplaysTheCurrentValueThenEverySetIncludingEqualOnes)
{
    Published<int> value(3);
    std::vector<int> seen;
    const Subscription s = value.subscribe([&](const int &v) { seen.push_back(v); });
    value.set(4);
    value.set(4);
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 4}));
    EXPECT_EQ(value.get(), 4);
}

TEST(Published, EndingASubscriptionStopsIt)
{
    Published<int> value;
    std::vector<int> a, b;
    Subscription sa = value.subscribe([&](const int &v) { a.push_back(v); });
    {
        const Subscription sb = value.subscribe([&](const int &v) { b.push_back(v); });
        value.set(1);
    }
    value.set(2);
    sa.cancel();
    value.set(3);
    EXPECT_EQ(a, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b, (std::vector<int>{0, 1}));

    // Moving keeps one live subscription; the moved-from one cancels nothing.
    std::vector<int> c;
    // Starts without a subscription and takes over the one from the inner scope, whose end must
    // then not stop it.
    Subscription moved;
    {
        Subscription sc = value.subscribe([&](const int &v) { c.push_back(v); });
        moved = std::move(sc);
    }
    value.set(4);
    EXPECT_EQ(c, (std::vector<int>{3, 4}));
}

TEST(Published, SubscribersMayCancelOrSetWhileBeingTold)
{
    Published<int> value;
    std::optional<Subscription> second;
    std::vector<int> first, last;
    const Subscription s1 = value.subscribe([&](const int &v) {
        first.push_back(v);
        // Runs inside set(1), after the first subscriber has noted 1, so the second one keeps only
        // its initial 0.
        if (v == 1)
            second.reset(); // cancels a subscriber not yet told
        if (v == 2)
            value.set(5);
    });
    second.emplace(value.subscribe([&](const int &v) { last.push_back(v); }));
    value.set(1);
    EXPECT_EQ(first, (std::vector<int>{0, 1}));
    EXPECT_EQ(last, (std::vector<int>{0}));
    value.set(2);
    // The callback set 5 while being told 2, and is told about that value too.
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 5}));
    EXPECT_EQ(value.get(), 5);
}

TEST(Published, SubscriptionOutlivingThePublisherIsHarmless)
{
    Subscription s;
    {
        Published<int> value;
        s = value.subscribe([](const int &) {});
    }
    s.cancel();
    SUCCEED();
}
