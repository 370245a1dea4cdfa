#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/physics/PhysicsWorld.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

// Keeps a camera's line of sight to its target clear. A sphere of `radius` swept from the point the
// camera looks at to the place its follow component wants pulls the camera in front of the first
// solid thing in between (a wall, another character), passing over trigger volumes and the target's
// own colliders. It comes in at once and goes back out at `returnSpeed` per second, so that a
// passer-by does not make it pump. It never stops inside the target's own body (a car's, a plane's)
// and never below the top of a volume tagged `waterTag`. It looks past the colliders of objects
// with one of `passTags` (the hero's own team at his heels) and past any body nearer than
// `minDistance` to the point it looks at, since coming in front of those would fill the view with
// the hero's back.
//
// The follow cameras on the same object (follow, chase and car camera) ask it where to put
// themselves; each keeps its own unobstructed place for its easing and looks from there, so the
// view's direction is what it would be without this component. A camera that rides on its parent
// (an over-the-shoulder view) names a `pivot` instead: every frame the component puts the camera
// back at its place under its parent and keeps the line from the pivot to there clear.
class KeepInView : public Component {
public:
    static constexpr std::string_view kTypeName = "KeepInView";
    static void describe(TypeBuilder<KeepInView>& t);

    float radius = 0.3f;        // metres
    float returnSpeed = 3.0f;   // per second; 0 or less: at once
    float waterClearance = 0.5f;   // metres above the water's top
    std::string waterTag = "Water";
    std::vector<std::string> passTags;
    float minDistance = 1.5f;   // metres
    Ref<GameObject> pivot;      // only for a camera that rides on its parent

    // Where the camera goes, looking at `look` from `wanted`, with `target` the object it keeps
    // in view. `turned` is set when the place is off the line from `look` to `wanted` or `look`
    // itself was lifted to the surface of water it was under, so that the caller looks at `look`
    // again from there.
    Vec3 place(Vec3& look, const Vec3& wanted, const GameObject* target, bool& turned);
    // The follow camera jumped to its place: forget how far in the view was pulled.
    void snap() { pulledIn_ = 0.0f; }

    void lateUpdate() override;

private:
    // How far from `look` along `dir` (at most `full`) the view is clear.
    float clearDistance(const Vec3& look, const Vec3& dir, float full, const GameObject* target) const;
    // Whether the view looks past what the cast met `distance` from the point it looks at.
    bool seenPast(const RaycastHit& hit, float distance) const;
    // The highest top of the water volumes over or under the point, or -infinity.
    float waterTop(const Vec3& p) const;

    float pulledIn_ = 0.0f;   // metres short of the wanted distance
    bool hasLocal_ = false;
    Vec3 wantedLocal_{0.0f};  // pivot mode: the camera's place under its parent
    Vec3 shownLocal_{0.0f};
    // Kept between frames, so that asking every frame allocates nothing.
    std::vector<Collider*> own_;               // the target's own colliders
    mutable std::vector<GameObject*> waters_;  // the objects tagged as water
};

// For a follow camera: the KeepInView enabled on the same object places it, else it goes where it
// wants. Sets the camera's position, and looks at `look` again when the place is off the line.
void placeInView(Component& camera, Vec3 look, const Vec3& wanted, const GameObject* target);
// The follow camera jumped to its place.
void snapInView(Component& camera);

} // namespace dt
