#pragma once

#include "engine/Registry.h"

#include <array>

// Delays in seconds of every request that ends a level (GameManager's LevelComplete or LevelFailed),
// named after the requester and its condition, and the thresholds those conditions use.
// Only the first request of a level takes effect, whatever its delay.
namespace dt::levelend {

// GameManager.
inline constexpr float kDelayAllItemsCollected = 2.0f; // complete
inline constexpr float kDelayClockRanOut = 2.0f;       // failed
inline constexpr float kClockRunOutBelow = 1.0f;       // the clock has run out below this many seconds

// Level-end triggers.
inline constexpr float kDelayDisablenewComplete = 0.0f;  // complete, after its wait, when completecall is set
inline constexpr float kDelayEndgameEnemyEnters = 1.0f;  // failed
inline constexpr float kDelayEndgamePlayerEnters = 0.5f; // complete
inline constexpr float kDelayNexttoplayerEntries = 2.0f; // complete
inline constexpr int kNexttoplayerEntriesToComplete = 2; // the "Player" entry that brings the count here
inline constexpr float kWinMainMenuDelay = 10.0f;        // win: back to the main menu after this

// PlayerScript.
inline constexpr float kDelayPlayerDied = 4.0f;          // failed
inline constexpr float kDelayPlayerReachedTarget = 1.0f; // complete
inline constexpr float kDelayPlayerTouchedLaser = 3.0f;  // failed
inline constexpr float kDelayPlayerLeftBoundary = 1.0f;  // failed

// PickupItemScript, while the level has not ended.
inline constexpr float kDelayPickupInteract4 = 2.0f; // complete, InteractButtonClicked4
inline constexpr float kDelayPickupInteract5 = 3.0f; // complete, InteractButtonClicked5

// EnemyAI: an enemy dies on a level that completes on defeated enemies, and all are defeated.
inline constexpr float kDelayEnemiesDefeated = 2.0f; // complete

// A pedestrian marked as failing the level dies.
inline constexpr float kDelayNpcScriptDied = 2.0f;  // failed
inline constexpr float kDelayNpcScript2Died = 2.0f; // failed

// CarScript.
inline constexpr float kDelayCarInWater = 1.0f;     // failed
inline constexpr float kDelayCarParked = 2.0f;      // complete
inline constexpr float kCarParkedBelowSpeed = 2.0f; // m/s; stays in "Target" strictly slower

// carhit: a hittable car is destroyed and all enemies are defeated.
inline constexpr float kDelayCarhitDestroyed = 2.0f; // complete

// PlaneScript.
inline constexpr float kDelayPlaneInWater = 1.0f;      // failed
inline constexpr float kDelayPlaneLanded = 1.0f;       // complete
inline constexpr float kPlaneLandedBelowSpeed = 10.0f; // m/s; stays on "Runway" strictly slower
inline constexpr float kDelayPlaneCrashed = 2.0f;      // failed
inline constexpr float kPlaneCrashAboveSpeed = 3.0f;   // m/s; a collision strictly faster

// HovercraftCollision.
inline constexpr float kDelayHovercraftInWater = 2.5f;      // failed
inline constexpr float kDelayHovercraftArrived = 1.0f;      // complete
inline constexpr float kHovercraftArrivedBelowSpeed = 3.0f; // m/s; stays in "Destination" strictly slower
inline constexpr float kDelayHovercraftCrashed = 2.0f;      // failed
inline constexpr float kHovercraftCrashAboveSpeed = 3.0f;   // m/s; a collision strictly faster

// Hacking panel and its count-down.
inline constexpr float kDelayHackComplete = 2.0f;         // complete, on a level-ending panel
inline constexpr float kDelaySliderCountdownEnded = 2.5f; // failed, slider_dec

// The lock mini-game container's hooks, named in its per-scene lists.
inline constexpr float kDelayLockSuccess = 1.0f; // complete, its LevelComplete hook
inline constexpr float kDelayLockFail = 1.0f;    // failed, its LevelFail hook

// Who asked for the ending, on which of the conditions above: a level's scene gives each one its
// text for the result panel. Only the first request of a level is kept, as only it takes effect.
enum class Requester {
    None = 0,
    AllItemsCollected,
    ClockRanOut,
    DisablenewComplete,
    EndgameEnemyEnters,
    EndgamePlayerEnters,
    NexttoplayerEntries,
    PlayerDied,
    PlayerReachedTarget,
    PlayerTouchedLaser,
    PlayerLeftBoundary,
    PickupInteract,
    EnemiesDefeated,
    PedestrianDied,
    CarInWater,
    CarParked,
    CarhitDestroyed,
    PlaneInWater,
    PlaneLanded,
    PlaneCrashed,
    HovercraftInWater,
    HovercraftArrived,
    HovercraftCrashed,
    HackComplete,
    SliderCountdownEnded,
    LockSuccess,
    LockFail,
};

inline constexpr std::array<EnumName<Requester>, 27> enumNames(Requester)
{
    return {{{Requester::None, "None"},
             {Requester::AllItemsCollected, "AllItemsCollected"},
             {Requester::ClockRanOut, "ClockRanOut"},
             {Requester::DisablenewComplete, "DisablenewComplete"},
             {Requester::EndgameEnemyEnters, "EndgameEnemyEnters"},
             {Requester::EndgamePlayerEnters, "EndgamePlayerEnters"},
             {Requester::NexttoplayerEntries, "NexttoplayerEntries"},
             {Requester::PlayerDied, "PlayerDied"},
             {Requester::PlayerReachedTarget, "PlayerReachedTarget"},
             {Requester::PlayerTouchedLaser, "PlayerTouchedLaser"},
             {Requester::PlayerLeftBoundary, "PlayerLeftBoundary"},
             {Requester::PickupInteract, "PickupInteract"},
             {Requester::EnemiesDefeated, "EnemiesDefeated"},
             {Requester::PedestrianDied, "PedestrianDied"},
             {Requester::CarInWater, "CarInWater"},
             {Requester::CarParked, "CarParked"},
             {Requester::CarhitDestroyed, "CarhitDestroyed"},
             {Requester::PlaneInWater, "PlaneInWater"},
             {Requester::PlaneLanded, "PlaneLanded"},
             {Requester::PlaneCrashed, "PlaneCrashed"},
             {Requester::HovercraftInWater, "HovercraftInWater"},
             {Requester::HovercraftArrived, "HovercraftArrived"},
             {Requester::HovercraftCrashed, "HovercraftCrashed"},
             {Requester::HackComplete, "HackComplete"},
             {Requester::SliderCountdownEnded, "SliderCountdownEnded"},
             {Requester::LockSuccess, "LockSuccess"},
             {Requester::LockFail, "LockFail"}}};
}

} // namespace dt::levelend
