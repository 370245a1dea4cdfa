#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace dt {

class GameObject;

// Condition modes of the parallel object, mode and count lists that react to a death or a pickup.
namespace countmode {
inline constexpr int kTotalReached = -1; // the level's total has been reached
inline constexpr int kThisOne = 0;       // always: this one died or was collected
inline constexpr int kCountReached = 1;  // the running count equals the entry's own count
} // namespace countmode

// The running count and the level total the conditions compare, as a game manager keeps them.
struct CountTally {
    int current = 0;
    int total = 0;
};

// Whether an entry of `mode` (with its `count`) holds when the running count is `current` of a
// level total `total`. Any other mode never holds.
bool countConditionHolds(int mode, int count, int current, int total);
// The same where there may be no tally to read (no game manager): then only mode 0 holds.
bool countConditionHolds(int mode, int count, const std::optional<CountTally>& tally);

// Walks `objects` by index and calls `fire` on each entry whose condition holds, in list order.
// An entry without a mode (or, for mode 1, without a count) never fires, so lists a designer left
// shorter than the object list cannot read past their end. Empty references are skipped.
template <class Mode>
void forEachCountCondition(const std::vector<Ref<GameObject>>& objects, const std::vector<Mode>& modes,
                           const std::vector<int>& counts, const std::optional<CountTally>& tally,
                           const std::function<void(GameObject&)>& fire)
{
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i >= modes.size()) break;
        const int mode = static_cast<int>(modes[i]);
        if (mode == countmode::kCountReached && i >= counts.size()) continue;
        const int count = i < counts.size() ? counts[i] : 0;
        if (!countConditionHolds(mode, count, tally)) continue;
        if (GameObject* o = objects[i].get()) fire(*o);
    }
}

template <class Mode>
void forEachCountCondition(const std::vector<Ref<GameObject>>& objects, const std::vector<Mode>& modes,
                           const std::vector<int>& counts, int current, int total,
                           const std::function<void(GameObject&)>& fire)
{
    forEachCountCondition(objects, modes, counts, std::optional<CountTally>(CountTally{current, total}), fire);
}

} // namespace dt
