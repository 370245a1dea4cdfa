#pragma once

#include <string_view>

// Object tags. Compared exactly and case-sensitively: "PlayerCar" is not "Player".
namespace dt::tags {

inline constexpr std::string_view kPlayer = "Player";           // the character under control
inline constexpr std::string_view kOtherPlayer = "OtherPlayer"; // playable characters not under control
inline constexpr std::string_view kPlayerCar = "PlayerCar";     // the car being driven
inline constexpr std::string_view kCar = "Car";                 // a car the player got out of
inline constexpr std::string_view kEnemy = "Enemy";
inline constexpr std::string_view kNpc = "NPC";               // captives and zone pedestrians
inline constexpr std::string_view kPedestrian = "Pedestrian"; // ambient pedestrians that die outright
// Given to dead enemies and pedestrians so that no other tag test sees them again.
inline constexpr std::string_view kUntagged = "Untagged";
inline constexpr std::string_view kWater = "Water";
inline constexpr std::string_view kTarget = "Target";
inline constexpr std::string_view kRunway = "Runway";
inline constexpr std::string_view kDestination = "Destination"; // the hovercraft's goal
inline constexpr std::string_view kLaser = "Laser";
inline constexpr std::string_view kBoundary = "Boundary";
inline constexpr std::string_view kSafePoint = "SafePoint";
inline constexpr std::string_view kMainCamera = "MainCamera";

} // namespace dt::tags
