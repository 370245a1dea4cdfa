/*
 * Places two cameras behind their targets in lateUpdate, then hands each position to placeInView,
 * which may move the camera again. CarCamera works its place out afresh each frame and is rigid.
 * FollowCamera carries state between frames: an eased heading, the place it wanted and the place
 * it ended up at. Enabling it or changing its target sets snap_, which skips the easing for one
 * update.
 */
#include "platform/Cameras.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "platform/KeepInView.h"
#include "platform/Smoothing.h"

#include <cmath>
#include <optional>

namespace dt {

void CarCamera::describe(TypeBuilder<CarCamera>& t)
{
    t.summary("The car camera of the vehicle package: while enabled, follows its target from distance behind "
              "and height above, looking at it.");
    t.field("target", &CarCamera::target);
    t.field("distance", &CarCamera::distance);
    t.field("height", &CarCamera::height);
}

void CarCamera::lateUpdate()
{
    GameObject* t = target.get();
    if (!t) return;
    const Vec3 at = t->transform().position();
    Vec3 back = t->transform().forward();
    // Flattened so that a car pitching on a slope does not swing the camera up or down.
    back.y = 0;
    const float len = glm::length(back);
    // A target pointing straight up or down has no ground heading; world +z stands in and avoids a
    // division by zero.
    back = len > 0 ? back / len : Vec3(0, 0, 1);
    const Vec3 place = at - back * distance + Vec3(0, height, 0);
    transform().setPosition(place);
    transform().lookAt(at);
    placeInView(*this, at, place, t);
}

void FollowCamera::describe(TypeBuilder<FollowCamera>& t)
{
    t.summary("The on-foot follow camera: while enabled, trails target at offset (world axes, or behind the "
              "target's heading with turnWithTarget), looking at lookHeight above it; the gap shrinks "
              "exponentially at followSpeed per second (0: rigid) and never exceeds maxLag metres; it jumps to its "
              "place when enabled or retargeted.");
    t.field("target", &FollowCamera::target);
    t.field("offset", &FollowCamera::offset);
    t.field("lookHeight", &FollowCamera::lookHeight);
    t.field("turnWithTarget", &FollowCamera::turnWithTarget);
    t.field("followSpeed", &FollowCamera::followSpeed);
    t.field("turnSpeed", &FollowCamera::turnSpeed);
    t.field("maxLag", &FollowCamera::maxLag);
}

namespace {

// Yaw in degrees of a forward vector, or nothing when it points straight up or down.
std::optional<float> headingOf(const Transform& t)
{
    const Vec3 f = t.forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) return std::nullopt;
    // With x as the first argument, yaw 0 faces +z and a forward of (1, 0, 0) gives 90.
    return glm::degrees(std::atan2(f.x, f.z));
}

} // namespace

void FollowCamera::onEnable() { snap_ = true; }

// Where the camera itself is, for easing: its unobstructed place, unless something else moved it
// since it was last put in view.
Vec3 FollowCamera::easedFrom() const
{
    const Vec3 here = transform().position();
    // Easing from the pulled-in position instead would feed the obstruction back into the lag.
    return placed_ && here == shown_ ? free_ : here;
}

Vec3 FollowCamera::restingPosition() const
{
    GameObject* t = target.get();
    if (!t) return transform().position();
    const Vec3 rel = turnWithTarget ? angleAxis(heading_, Vec3(0, 1, 0)) * offset : offset;
    return t->transform().position() + rel;
}

void FollowCamera::lateUpdate()
{
    GameObject* t = target.get();
    if (!t) return;   // nothing to follow: stay where the camera is
    if (followed_.get() != t) {
        followed_ = t;
        snap_ = true;
    }
    const float dt = app().time().deltaTime();
    if (turnWithTarget) {
        // When the target has no heading, heading_ keeps its last value.
        if (const std::optional<float> want = headingOf(t->transform())) {
            if (snap_) heading_ = *want;
            else heading_ += shortestTurn(heading_, *want) * closing(turnSpeed, dt);
            // Stops the angle growing as the target circles: 365 becomes 5.
            heading_ = std::fmod(heading_, 360.0f);
        }
    }
    const Vec3 place = restingPosition();
    Vec3 pos = place;
    if (snap_) snapInView(*this);
    else {
        const Vec3 from = easedFrom();
        pos = from + (place - from) * closing(followSpeed, dt);
        const Vec3 lag = pos - place;
        const float lagLength = glm::length(lag);
        // Scales the gap down without changing its direction: with maxLag 3 and a lag of 6, the
        // factor 0.5 leaves the camera 3 metres from its place.
        if (maxLag > 0 && lagLength > maxLag) pos = place + lag * (maxLag / lagLength);
    }
    snap_ = false;
    const Vec3 look = t->transform().position() + Vec3(0, lookHeight, 0);
    transform().setPosition(pos);
    transform().lookAt(look);
    placeInView(*this, look, pos, t);
    free_ = pos;
    // Read back after placeInView, since easedFrom compares it exactly with the next frame's
    // position to notice an outside move.
    shown_ = transform().position();
    placed_ = true;
}

} // namespace dt
