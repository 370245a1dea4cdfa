/*
 * Places two kinds of follow camera in lateUpdate. The car camera is rigid and recomputes its
 * place from the target alone. The on-foot camera carries a smoothed heading and its own last
 * position from frame to frame, updating the heading first because the resting place may depend on
 * it. A snap flag, raised on enabling and on a change of target, bypasses both smoothings for one
 * frame.
 */
#include "platform/Cameras.h"

#include "engine/App.h"
#include "engine/GameObject.h"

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
    // Dropping the vertical part keeps the camera at its set distance and height when the car
    // pitches on a slope.
    back.y = 0;
    const float len = glm::length(back);
    // A target pointing straight up or down has no horizontal direction, so world +Z stands in and
    // avoids a division by zero.
    back = len > 0 ? back / len : Vec3(0, 0, 1);
    transform().setPosition(at - back * distance + Vec3(0, height, 0));
    transform().lookAt(at);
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

// The share of a gap closed over dt at `rate` per second; a rate of 0 or less closes it at once.
float closing(float rate, float dt)
{
    if (rate <= 0) return 1.0f;
    // The exponential makes the result independent of frame rate: two steps of half the time leave
    // the same gap as one full step. A rate of 5 over 0.02 s closes about 9.5 percent.
    return 1.0f - std::exp(-rate * dt);
}

// Yaw in degrees of a forward vector, or nothing when it points straight up or down.
std::optional<float> headingOf(const Transform& t)
{
    const Vec3 f = t.forward();
    // Near the vertical the horizontal part is too small to give a steady angle. Otherwise the yaw
    // is 0 along +Z and 90 along +X.
    if (f.x * f.x + f.z * f.z < 1e-8f) return std::nullopt;
    return glm::degrees(std::atan2(f.x, f.z));
}

// The turn from `from` to `to` the short way round, in (-180, 180].
float shortestTurn(float from, float to)
{
    // The remainder keeps its sign and lies within a full turn either way, so one correction is
    // enough: from 350 to 10 gives -340, then +20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

} // namespace

void FollowCamera::onEnable() { snap_ = true; }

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
        // Without a usable heading the last one is kept, so the camera doesn't swing round while
        // the target points straight up.
        if (const std::optional<float> want = headingOf(t->transform())) {
            if (snap_) heading_ = *want;
            else heading_ += shortestTurn(heading_, *want) * closing(turnSpeed, dt);
            heading_ = std::fmod(heading_, 360.0f);
        }
    }
    // This has to follow the heading update, since the resting place is rotated by heading_.
    const Vec3 place = restingPosition();
    Vec3 pos = place;
    if (!snap_) {
        const Vec3 from = transform().position();
        pos = from + (place - from) * closing(followSpeed, dt);
        const Vec3 lag = pos - place;
        const float lagLength = glm::length(lag);
        // The gap is shortened along its own direction: with maxLag 2 and a gap of 5 it is scaled
        // by 0.4. A maxLag of 0 or less turns the limit off.
        if (maxLag > 0 && lagLength > maxLag) pos = place + lag * (maxLag / lagLength);
    }
    // Cleared after heading and position have both used it. The early return without a target
    // leaves it set, so the jump waits for something to follow.
    snap_ = false;
    transform().setPosition(pos);
    transform().lookAt(t->transform().position() + Vec3(0, lookHeight, 0));
}

} // namespace dt
