/*
 * Checks how a presence between 0 and 1 becomes opacity, scale and offset, and how a list keeps
 * items that have left until their exit is over. An update compares the new ids with those held
 * and starts entries and exits at the given time, timed by the surrounding Motion::with; takeEnded
 * then removes what has finished leaving. Times are passed in as plain numbers, so no clock is
 * needed.
 */
#include "Views/Motion/PresenceList.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <set>

TEST(Transition, LooksAlongTheWayInAndOut)
{
    struct Case {
        Transition transition;
        double presence;
        Transition::Look look;
    };
    // Scale and offset are linear in the presence p: scaled(0.9) at 1.1 gives 0.9 + 0.1 × 1.1 =
    // 1.01, and moveFromBottom(40) at −0.1 gives 40 × 1.1 = 44. Only the opacity is clamped.
    for (const Case &c :
         {Case{Transition::opacity(), 0, {0, 1, 0}}, Case{Transition::opacity(), 0.25, {0.25, 1, 0}},
          Case{Transition::scaled(), 0, {0, 0.98, 0}}, Case{Transition::scaled(), 0.5, {0.5, 0.99, 0}},
          Case{Transition::scaled(), 1, {1, 1, 0}}, Case{Transition::moveFromBottom(40), 0, {0, 1, 40}},
          Case{Transition::moveFromBottom(40), 0.75, {0.75, 1, 10}},
          // a spring's overshoot: opacity stays within 0…1, the rest goes on
          Case{Transition::scaled(0.9), 1.1, {1, 1.01, 0}},
          Case{Transition::moveFromBottom(40), -0.1, {0, 1, 44}}}) {
        const Transition::Look look = c.transition.at(c.presence);
        EXPECT_NEAR(look.opacity, c.look.opacity, 1e-12);
        EXPECT_NEAR(look.scale, c.look.scale, 1e-12);
        EXPECT_NEAR(look.offsetY, c.look.offsetY, 1e-12);
    }
}

TEST(PresenceList, ALeavingItemStaysDrawnUntilItsTransitionEnds)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    PresenceList<QUuid> items;
    // The first list is shown as it is.
    const auto first = items.update({a, b}, 0);
    EXPECT_EQ(first.entered.size(), 2u);
    EXPECT_EQ(items.find(a)->amount(0), 1);

    // From {a, b} to {b, c}: b is in both lists, so it is reported neither as entered nor as left.
    const auto change = Motion::with(AnimationSpec::easeInOut(0.3), [&] {
        return items.update({b, c}, 1.0);
    });
    EXPECT_EQ(change.entered, std::vector<QUuid>{c});
    EXPECT_EQ(change.left, std::vector<QUuid>{a});
    EXPECT_EQ(items.find(c)->amount(1.0), 0);
    EXPECT_NEAR(items.find(c)->amount(1.15), 0.5, 1e-6);
    EXPECT_TRUE(items.find(a)->isLeaving(1.15));
    EXPECT_NEAR(items.find(a)->look(Transition::scaled(), 1.15).scale, 0.99, 1e-6);
    EXPECT_DOUBLE_EQ(items.restTime(), 1.3);
    EXPECT_TRUE(items.takeEnded(1.2).empty()); // still fading out
    // The rest time itself already counts as ended. Taking a also drops it from the list, so the
    // next find gives null.
    EXPECT_EQ(items.takeEnded(items.restTime()), std::vector<QUuid>{a});
    EXPECT_EQ(items.find(a), nullptr);
    EXPECT_EQ(items.find(c)->amount(1.3), 1);

    // Outside a transaction an item goes at once.
    items.update({c}, 2);
    EXPECT_FALSE(items.find(b)->isDrawn(2));
    EXPECT_EQ(items.takeEnded(2), std::vector<QUuid>{b});
}

TEST(PresenceList, AnItemBackBeforeItsExitEndedReturnsFromWhereItIs)
{
    const QUuid a = QUuid::createUuid();
    PresenceList<QUuid> items;
    items.update({a}, 0);
    Motion::with(AnimationSpec::easeInOut(1), [&] { items.update({}, 0); });
    const double shown = items.find(a)->amount(0.5);
    // The exit is half done and a is still held, yet it counts as entered again. Its way back must
    // start at exactly the amount shown, or the item would jump.
    const auto change = Motion::with(AnimationSpec::spring(0.5, 1), [&] { return items.update({a}, 0.5); });
    EXPECT_EQ(change.entered, std::vector<QUuid>{a});
    EXPECT_EQ(items.find(a)->amount(0.5), shown);
    EXPECT_TRUE(items.find(a)->isPresent());
    EXPECT_EQ(items.find(a)->amount(items.restTime()), 1);
    // The return cancels the exit: even long after the first transition would have ended, a must
    // not be handed out as gone.
    EXPECT_TRUE(items.takeEnded(10).empty());
}

namespace {

// An id that counts how often it is compared.
struct CountedId {
    int value = 0;
    // Shared by all ids, so it has to be set back to zero before each update that is measured.
    static inline long comparisons = 0;
    bool operator<(const CountedId &other) const
    {
        ++comparisons;
        return value < other.value;
    }
    bool operator==(const CountedId &other) const
    {
        ++comparisons;
        return value == other.value;
    }
};

} // namespace

// Showing a list costs in proportion to its pieces: each id is compared with a few others, not with
// every other one (4 000 ids once took 16 million comparisons a publication).
TEST(PresenceList, AnUpdateComparesEachIdWithOnlyAFewOthers)
{
    constexpr int n = 4000;
    std::vector<CountedId> first, second;
    for (int i = 0; i < n; ++i) {
        first.push_back({i});
        // 7919 has no common factor with 8000, so the 4000 ids are all different: 0, 7919, 7838
        // and so on.
        second.push_back({(i * 7919) % (2 * n)}); // about half of them new, in another order
    }
    PresenceList<CountedId> items;
    // The first round fills an empty list, the second merges into a full one. The limit is 400 000
    // comparisons, far below the 16 million of comparing every pair.
    for (const auto *present : {&first, &second}) {
        CountedId::comparisons = 0;
        items.update(*present, 0);
        EXPECT_LT(CountedId::comparisons, 100L * n);
    }
    std::set<int> shown;
    for (const CountedId &id : second)
        shown.insert(id.value);
    // Ids only in the first list have left, but nothing has called takeEnded, so find still
    // returns them and isPresent can be asked without a null check.
    for (const auto *present : {&first, &second}) {
        for (const CountedId &id : *present)
            EXPECT_EQ(items.find(id)->isPresent(), shown.count(id.value) == 1) << id.value;
    }
}
