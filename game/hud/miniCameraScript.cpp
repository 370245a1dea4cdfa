/*
 * Keeps an object above a target and turned to its heading, working in the late hook so that
 * movement made in the frame's update hooks is already included.
 */
#include "game/hud/miniCameraScript.h"

#include "engine/GameObject.h"

namespace dt {

void miniCameraScript::describe(TypeBuilder<miniCameraScript>& t)
{
    t.summary("The overhead minimap camera: after every frame it moves over MiniMapTarget (the player, or the "
              "car being driven) at its own height and takes the target's yaw.");
    t.field("MiniMapTarget", &miniCameraScript::MiniMapTarget);
}

void miniCameraScript::lateUpdate()
{
    GameObject* target = MiniMapTarget.get();
    // Without a target the camera keeps its last place and heading.
    if (!target) return;
    const Vec3 at = target->transform().position();
    const Vec3 own = transform().position();
    transform().setPosition(Vec3(at.x, own.y, at.z));
    const Vec3 angles = transform().eulerAngles();
    // Pitch and roll are the camera's own, so a target that tips over does not tilt the map.
    transform().setEulerAngles(Vec3(angles.x, target->transform().eulerAngles().y, angles.z));
}

} // namespace dt
