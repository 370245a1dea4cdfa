#pragma once

// Build indices. Scenes are addressed only by these numbers.
namespace dt::scenes {

inline constexpr int kMainMenu = 0;
inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 9;
inline constexpr int kLevelCount = kLastLevel - kFirstLevel + 1;
inline constexpr int kSceneCount = kLevelCount + 1; // the levels and the main menu

} // namespace dt::scenes
