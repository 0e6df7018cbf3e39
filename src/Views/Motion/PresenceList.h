#pragma once

#include "Views/Motion/Transition.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

// The presences of a view's items keyed by id (gifts, stickers): an id that appears enters, one that
// disappears leaves and stays listed, and drawn, until its transition ends; the view keeps such an
// item as it last showed it. Ids need operator<.
template <class Key> class PresenceList {
public:
    struct Change {
        std::vector<Key> entered;
        std::vector<Key> left;
    };

    // The ids present now, inside the current transaction (at once outside any). An id that leaves and
    // comes back before its exit ended comes back from where it is.
    Change update(const std::vector<Key> &present, double now)
    {
        Change change;
        for (const Key &key : present) {
            const auto entry = m_items.try_emplace(key, false).first;
            if (!entry->second.isPresent()) {
                entry->second.setPresent(true, now);
                change.entered.push_back(key);
            }
        }
        // Looked up sorted, so that an update costs n log n comparisons, not n².
        std::vector<Key> sorted = present;
        std::sort(sorted.begin(), sorted.end());
        for (auto &[key, presence] : m_items) {
            if (presence.isPresent() && !std::binary_search(sorted.begin(), sorted.end(), key)) {
                presence.setPresent(false, now);
                change.left.push_back(key);
            }
        }
        return change;
    }

    // The item's presence; none for an id never seen or already taken out.
    const Presence *find(const Key &key) const
    {
        const auto found = m_items.find(key);
        return found == m_items.end() ? nullptr : &found->second;
    }

    // Takes out the items whose exit has ended and gives their ids, so the view lets their items go.
    std::vector<Key> takeEnded(double now)
    {
        std::vector<Key> ended;
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (it->second.isDrawn(now)) {
                ++it;
                continue;
            }
            ended.push_back(it->first);
            it = m_items.erase(it);
        }
        return ended;
    }

    // When every item rests (for Animator::follow).
    double restTime() const
    {
        double latest = -std::numeric_limits<double>::infinity();
        for (const auto &entry : m_items)
            latest = std::max(latest, entry.second.restTime());
        return latest;
    }

private:
    std::map<Key, Presence> m_items;
};
