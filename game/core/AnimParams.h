#pragma once

#include <string_view>

// Parameter, state and clip names of the animation controllers the game drives.
namespace dt::anim {

// Bool parameters.
inline constexpr std::string_view kDead = "Dead";           // death by anything but the stun gun
inline constexpr std::string_view kDeadTease = "DeadTease"; // death by the stun gun
inline constexpr std::string_view kDeadAnimPlayed = "DeadAnimPlayed";
inline constexpr std::string_view kAttack1 = "Attack1";
inline constexpr std::string_view kAttack2 = "Attack2";
inline constexpr std::string_view kThrow = "Throw";
inline constexpr std::string_view kFightStance = "FightStance";
inline constexpr std::string_view kStartingAction = "StartingAction";
inline constexpr std::string_view kTalking = "Talking";
inline constexpr std::string_view kPanicStand = "PanicStand";
inline constexpr std::string_view kPanicAfraid = "PanicAfraid";
inline constexpr std::string_view kPanic = "panic"; // crowd panic on NPCScript2 pedestrians
inline constexpr std::string_view kDuck = "duck";

// Trigger parameters.
inline constexpr std::string_view kGetHit = "GetHit";
inline constexpr std::string_view kPunch = "Punch";
inline constexpr std::string_view kHitStick = "HitStick";
inline constexpr std::string_view kFire = "Fire";

// Integer parameter of the plane's landing gear.
inline constexpr std::string_view kGearState = "GearState";
inline constexpr int kGearRaised = -1;
inline constexpr int kGearLowered = 1;

// States played by name.
inline constexpr std::string_view kWakeup = "wakeup";
inline constexpr std::string_view kCharacChange = "characchange";
inline constexpr std::string_view kMinusChange = "minuschange";

// State tested by name.
inline constexpr std::string_view kGrounded = "Grounded";

// Clip of the simple animation component on the stun gun.
inline constexpr std::string_view kReloadStunt = "reload_Stunt";

} // namespace dt::anim
