#pragma once

#include <cstdint>
#include <string_view>

namespace dt {

// Ad placements, numbered as the placement records of the ad manager are ordered. The numbers are
// stored in scene data, so they never change; further placements join this list with their own numbers.
enum class AdScene : std::int32_t {
    Loading2 = 2, // a level is being loaded from the main menu
    Pause = 3,
    Complete = 4,
    Fail = 5,
};

} // namespace dt

// Log lines written with the interstitial requests the game's code makes itself.
namespace dt::ads {

inline constexpr std::string_view kLoading2Log = "Loading two ads call";   // after the request
inline constexpr std::string_view kPauseLog = "Pause ads call";            // before the request
inline constexpr std::string_view kCompleteLog = "LevelComplete ads call"; // before the request
inline constexpr std::string_view kFailLog = "LevelFailed ads call";       // before the request

// Written to the log and into "DebugText" when a rewarded video was watched to the end.
inline constexpr std::string_view kRewardGiven = "Reward Given";

} // namespace dt::ads
