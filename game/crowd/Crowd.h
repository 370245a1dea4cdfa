#pragma once

#include "engine/Assets.h"
#include "engine/Math.h"
#include "engine/Registry.h"

#include <memory>
#include <string_view>
#include <vector>

namespace dt {

class GameManager;
struct Collision;
class GameObject;

// Small steps that captives, pedestrians and the player's car share.
namespace crowd {

// Where blood appears relative to a person's feet, in world axes: about chest height.
inline constexpr Vec3 kBloodOffset{0.007f, 1.37f, -0.13f};

// A copy of `blood` at the person's position plus kBloodOffset, unrotated; nothing without a template.
void spawnBlood(GameObject& person, const TemplateRef& blood);
// One clip of `clips`, picked uniformly, once on the person's audio source; nothing when empty.
void playHitSound(GameObject& person, const std::vector<ClipRef>& clips);
// IncrementTarget on the game manager's 3D arrow, then on its 2D arrow, each when present.
void advanceArrows(GameManager& gm);
// Whether the other side of `hit` is a car tagged "PlayerCar" (its collider or its body's object)
// whose body went into the contact strictly faster than `speed`.
bool isRunOverBy(const Collision& hit, float speed);
// The magnitude of the velocity of the body on `object`, or 0 without one.
float bodySpeed(const GameObject& object);

} // namespace crowd
} // namespace dt
