/*
 * Tests an entry's mode against the running count; the optional form checks that a tally exists
 * before reading it.
 */
#include "game/core/CountConditions.h"

namespace dt {

bool countConditionHolds(int mode, int count, int current, int total)
{
    switch (mode) {
    case countmode::kTotalReached: return current == total;
    case countmode::kThisOne: return true;
    // Equality, so count 3 holds at current 3, not 4.
    case countmode::kCountReached: return current == count;
    default: return false;
    }
}

bool countConditionHolds(int mode, int count, const std::optional<CountTally>& tally)
{
    if (!tally) return mode == countmode::kThisOne;
    return countConditionHolds(mode, count, tally->current, tally->total);
}

} // namespace dt
