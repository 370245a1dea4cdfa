#pragma once

#include <string_view>

// Timed routines started by name and operations called by name, with the timings of the ones
// that the game schedules itself.
namespace dt::routines {

// GameManager: the two level endings, each taking a delay in seconds.
inline constexpr std::string_view kLevelComplete = "LevelComplete";
inline constexpr std::string_view kLevelFailed = "LevelFailed";

// GameManager: collects and hides the pedestrians this long after its first frame.
inline constexpr std::string_view kGetPedestrians = "GetPedestrians";
inline constexpr float kGetPedestriansDelay = 2.0f;

// GameManager: restarts itself once a second while a crowd panic lasts.
inline constexpr std::string_view kCrowdPanicCountdown = "CrowdPanicCountdown";
inline constexpr float kCrowdPanicCountdownPeriod = 1.0f;

inline constexpr std::string_view kCanBeHit = "CanBeHit";   // EnemyAI, NPCScript
inline constexpr std::string_view kChangePos = "ChangePos"; // Swipe1

// WeaponManagerScript: started with the ray hit on a captive, stopped by name when the aim leaves it.
inline constexpr std::string_view kStillLookingAtCaptive = "StillLookingAtCaptive";

// AdsManager: takes the seconds to wait. The misspelling is the routine's real name.
inline constexpr std::string_view kLoadIronSouce = "LoadIronSouce";

// The delayed-open tween component on each main-menu panel.
inline constexpr std::string_view kPlayTween = "PlayTween";

// slider_dec: called by name after a first delay, then periodically, until cancelled by name.
inline constexpr std::string_view kSliderminus = "sliderminus";
inline constexpr float kSliderminusFirstDelay = 0.1f;
inline constexpr float kSliderminusPeriod = 4.0f;

// Lightmanagescript: called by name periodically from the first period on.
inline constexpr std::string_view kToggleLight = "ToggleLight";
inline constexpr float kToggleLightFirstDelay = 0.3f;
inline constexpr float kToggleLightPeriod = 0.3f;

} // namespace dt::routines
