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
    // Completing the last level unlocks nothing, so the stored value never exceeds it. Any scene
    // before it counts, the menu's index 0 too: a level scene played from index 0 unlocks level 1.
    if (level >= scenes::kLastLevel || level < stored) {
        return std::nullopt;
    }
    return level + 1;
}

} // namespace dt::progress
