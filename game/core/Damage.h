#pragma once

// Damage passed to GetHit where the caller has no value of its own.
namespace dt::damage {

inline constexpr int kMelee = 50;
inline constexpr int kCar = 1000;

} // namespace dt::damage
