#pragma once

#include "engine/Math.h"
#include "engine/Registry.h"
#include "engine/Scene.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dt {

class App;
class Body;
class Collider;
class GameObject;
class Joint;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;   // the collider's object
    Body* body = nullptr;               // the body the collider moves with, if any
};

// The physics settings of a scene, from `settings["physics"]` of its file.
struct PhysicsSettings {
    // Whether casts stop at trigger volumes unless a scene says otherwise: a shot into a trigger
    // volume ends there, and enemy capsules that became triggers can still be hit.
    static constexpr bool kCastsHitTriggersDefault = true;

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    bool castsHitTriggers = kCastsHitTriggersDefault;

    using Report = std::function<void(const std::string& where, const std::string& reason)>;
    // Reads a scene's "settings" (the "physics" part of it); each bad entry keeps its default and is
    // reported with its JSON pointer ("/settings/physics/gravity").
    static PhysicsSettings read(const Json& sceneSettings, const Report& report);
};

// What a cast may pass through, beyond the project-wide trigger setting.
// Casts and taps pass through colliders on this layer ("Ignore Raycast"): a model's joints are on it,
// so a shot or a touch at a character reaches the character and not the limb volume in front of it.
inline constexpr int kIgnoreRaycastLayer = 2;

struct CastFilter {
    const Body* ignoreBody = nullptr;          // colliders moving with this body
    const GameObject* ignoreObject = nullptr;  // colliders on this object
    bool ignoreTriggers = false;               // pass through triggers whatever the setting
};

// The scene's rigid-body world. Components register themselves while enabled; each fixed step moves
// the bodies (gravity, forces and drag by our own law, contacts by Bullet), writes their poses back
// and then reports contacts:
// - a trigger and another collider, at least one of them moving with a body: enter at the first step
//   they overlap, stay at that step and every later step they still touch, exit at the first step
//   they do not (static against static never);
// - two solid colliders, at least one on a dynamic body: collision enter at the first step of contact,
//   naming the other collider, its body and that body's object (the collider's own without a body),
//   with both sides' velocities going into that step and their difference;
// - adding, enabling, moving or resizing a static collider wakes the sleeping bodies at its old and
//   new place, so that what it now overlaps or no longer overlaps is reported at the next step;
// - a collider that is disabled, destroyed, deactivated or moved to another body forgets its contacts
//   without an exit, and so does a contact that changes kind (a collider made a trigger or solid);
//   touching again gives a new enter.
// Drag keeps 1 / (1 + drag × step) of the velocity each step, after gravity and forces.
class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld(App& app, const PhysicsSettings& settings);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void fixedStep(double dt) override;

    const Vec3& gravity() const;
    void setGravity(const Vec3& g);
    bool castsHitTriggers() const;
    void setCastsHitTriggers(bool on);

    // Closest hit along the ray within maxDistance; `dir` need not be of unit length.
    bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit, const CastFilter& filter = {});
    // Closest hit of a sphere swept along `dir`; `distance` is how far the sphere's centre travelled.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& dir, float maxDistance, RaycastHit& hit,
                    const CastFilter& filter = {});

    std::size_t bodyCount() const;
    std::size_t colliderCount() const;
    // Trigger pairs and solid contacts currently tracked.
    std::size_t pairCount() const;

    // Registration, by the components themselves.
    void add(Body& b);
    void remove(Body& b);
    void add(Collider& c);
    void remove(Collider& c);
    void add(Joint& j);
    void remove(Joint& j);
    // The body a registered collider moves with.
    Body* bodyOf(const Collider& c);
    // The enabled solid colliders on active objects that move with the body, into `out` (cleared).
    void solidCollidersOf(const Body& b, std::vector<Collider*>& out);

    // The current scene's world, or null.
    static PhysicsWorld* of(App& app);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Makes every newly installed scene get a PhysicsWorld from its settings.
void installPhysics(App& app);

namespace physics {
bool raycast(App& app, const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit);
bool sphereCast(App& app, const Vec3& origin, float radius, const Vec3& dir, float maxDistance, RaycastHit& hit);
// A touch on the object's collider: every component of the object hears onTap, enabled or not.
// An object that is inactive, being destroyed, on the "Ignore Raycast" layer, or has no enabled
// collider of its own takes no touch.
bool tap(GameObject& object);
} // namespace physics

} // namespace dt
