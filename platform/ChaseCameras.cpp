/*
 * Moves two chase cameras in lateUpdate, each easing in its own way. ChaseCamera eases its whole
 * position and remembers both its wanted and its shown place, so being pulled in does not disturb
 * the easing. SmoothFollow stores no state: it reads its yaw and height back from its own
 * transform each frame and eases from those, so whatever else moves it shifts the starting point.
 */
#include "platform/ChaseCameras.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "platform/KeepInView.h"
#include "platform/Smoothing.h"

#include <cmath>

namespace dt {

void ChaseCamera::describe(TypeBuilder<ChaseCamera>& t)
{
    t.summary("The chase camera of the space-scene package: while enabled, closes followSpeed of the gap per "
              "second to distance behind and height above its target, along the target's axes, looking at it; "
              "it jumps to its place when enabled or given another target.");
    t.field("target", &ChaseCamera::target);
    t.field("distance", &ChaseCamera::distance);
    t.field("height", &ChaseCamera::height);
    t.field("followSpeed", &ChaseCamera::followSpeed);
}

void ChaseCamera::onEnable() { snap_ = true; }

void ChaseCamera::lateUpdate()
{
    GameObject* t = target.get();
    if (!t) return;
    if (followed_.get() != t) {
        followed_ = t;
        snap_ = true;
    }
    const Transform& tt = t->transform();
    // Uses the target's own up and forward, so the camera's place swings round as the target rolls
    // or pitches.
    const Vec3 wanted = tt.position() - tt.forward() * distance + tt.up() * height;
    Vec3 pos = wanted;
    if (snap_) snapInView(*this);
    else {
        // Eased from its own unobstructed place, unless something else moved it since.
        const Vec3 shownNow = transform().position();
        const Vec3 here = placed_ && shownNow == shown_ ? free_ : shownNow;
        pos = here + (wanted - here) * closing(followSpeed, app().time().deltaTime());
    }
    snap_ = false;
    transform().setPosition(pos);
    // Looking at a point needs a direction: with distance and height both 0 the camera sits on the
    // target and keeps its rotation.
    if (glm::length(tt.position() - pos) > 1e-4f) {
        transform().lookAt(tt.position());
        placeInView(*this, tt.position(), pos, t);
    }
    free_ = pos;
    // Taken from the transform because placeInView may have moved it; storing pos would make that
    // look like an outside move next frame.
    shown_ = transform().position();
    placed_ = true;
}

void SmoothFollow::describe(TypeBuilder<SmoothFollow>& t)
{
    t.summary("The smooth-follow camera of the standard utility package: while enabled, stays distance behind "
              "its target on the ground plane and height above it, easing height and heading with their "
              "dampings, looking at it.");
    t.field("target", &SmoothFollow::target);
    t.field("distance", &SmoothFollow::distance);
    t.field("height", &SmoothFollow::height);
    t.field("rotationDamping", &SmoothFollow::rotationDamping);
    t.field("heightDamping", &SmoothFollow::heightDamping);
}

void SmoothFollow::lateUpdate()
{
    GameObject* t = target.get();
    if (!t) return;
    const Transform& tt = t->transform();
    const float dt = app().time().deltaTime();
    const float wantedYaw = tt.eulerAngles().y;
    const float wantedHeight = tt.position().y + height;
    float yaw = transform().eulerAngles().y;
    float y = transform().position().y;
    // Turning the short way keeps the camera from swinging right round when yaw wraps past 360.
    yaw += shortestTurn(yaw, wantedYaw) * closing(rotationDamping, dt);
    y += (wantedHeight - y) * closing(heightDamping, dt);
    const float rad = glm::radians(yaw);
    // At yaw 90 and distance 10 this is 10 units towards -x from the target. The height is
    // replaced below by the eased one.
    Vec3 at = tt.position() - Vec3(std::sin(rad), 0.0f, std::cos(rad)) * distance;
    at.y = y;
    transform().setPosition(at);
    if (glm::length(tt.position() - at) > 1e-4f) transform().lookAt(tt.position());
}

} // namespace dt
