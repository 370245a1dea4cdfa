/*
 * Eases a camera object to a place derived from its target's transform, then turns it to look
 * there. Neither camera keeps state of its own: the gap is measured afresh from the camera's
 * current transform, so whatever else moves the camera is taken up in the next step.
 */
#include "platform/ChaseCameras.h"

#include "engine/App.h"
#include "engine/GameObject.h"

#include <cmath>

namespace dt {

namespace {

// The share of a gap closed over dt at `rate` per second; a rate of 0 or less closes it at once.
float closing(float rate, float dt)
{
    if (rate <= 0) return 1.0f;
    // Exponential, so two half steps close as much as one whole step and a long frame can't
    // overshoot: rate 5 over 0.02 s gives about 0.095.
    return 1.0f - std::exp(-rate * dt);
}

// The shorter way from one heading to another, in degrees.
float headingGap(float from, float to)
{
    // From 350 to 10 the difference is -340, which becomes +20, so the camera doesn't swing the
    // long way round.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

} // namespace

void ChaseCamera::describe(TypeBuilder<ChaseCamera>& t)
{
    t.summary("The chase camera of the space-scene package: while enabled, closes followSpeed of the gap per "
              "second to distance behind and height above its target, along the target's axes, looking at it.");
    t.field("target", &ChaseCamera::target);
    t.field("distance", &ChaseCamera::distance);
    t.field("height", &ChaseCamera::height);
    t.field("followSpeed", &ChaseCamera::followSpeed);
}

void ChaseCamera::lateUpdate()
{
    GameObject* t = target.get();
    if (!t) return;
    const Transform& tt = t->transform();
    const Vec3 wanted = tt.position() - tt.forward() * distance + tt.up() * height;
    const Vec3 here = transform().position();
    transform().setPosition(here + (wanted - here) * closing(followSpeed, app().time().deltaTime()));
    // With both at the same point there is no direction to look in, so the old rotation stays.
    if (glm::length(tt.position() - transform().position()) > 1e-4f) transform().lookAt(tt.position());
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
    yaw += headingGap(yaw, wantedYaw) * closing(rotationDamping, dt);
    y += (wantedHeight - y) * closing(heightDamping, dt);
    const float rad = glm::radians(yaw);
    // Only heading and height are eased; the ground distance is held exactly. Yaw 0 faces +z,
    // which puts the camera at -z.
    Vec3 at = tt.position() - Vec3(std::sin(rad), 0.0f, std::cos(rad)) * distance;
    at.y = y;
    transform().setPosition(at);
    if (glm::length(tt.position() - at) > 1e-4f) transform().lookAt(tt.position());
}

} // namespace dt
