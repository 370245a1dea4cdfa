#pragma once

#include <optional>

// Level progress rules shared by the level UI, the main menu and the carousel.
namespace dt::progress {

// Build index of the scene that follows `level`: the next level, or the main menu after the last one.
int levelAfter(int level);

// The "LevelsUnlocked" value to store on completing the scene of build index `level` when `stored`
// is the value stored now, or nothing when the stored value stays as it is (the last level or a
// replay of an earlier level).
std::optional<int> levelsUnlockedAfterCompleting(int level, int stored);

} // namespace dt::progress
