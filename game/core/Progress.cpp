#include "game/core/Progress.h"

#include "game/core/Scenes.h"

namespace dt::progress {

int levelAfter(int level) {
    if (level < scenes::kMainMenu || level >= scenes::kLastLevel) {
        return scenes::kMainMenu;
    }
    return level + 1;
}

std::optional<int> levelsUnlockedAfterCompleting(int level, int stored) {
    // Completing the last level unlocks nothing, so the stored value never exceeds it.
    if (level < scenes::kFirstLevel || level >= scenes::kLastLevel || level < stored) {
        return std::nullopt;
    }
    return level + 1;
}

} // namespace dt::progress
