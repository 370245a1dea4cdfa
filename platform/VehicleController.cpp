/*
 * Turns joystick input into the motion of a car's rigid body, one physics step at a time. A step
 * casts a ray down for the road, sets the chassis on it, works out the next speed from the pedal,
 * turns the heading and then writes the speed back along that heading. The speed is not stored: it
 * is read from the body's velocity each step, so a collision that slows the body slows the car
 * too. Without ground under the ray, the body is left to the physics.
 */
#include "platform/VehicleController.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsComponents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace dt {

namespace {
// The ground ray starts this far above the car's origin so that it never begins inside the road.
constexpr float kRayLift = 0.5f;

// Moves `v` towards `target` by at most `delta`.
float approach(float v, float target, float delta)
{
    // Stops exactly at the target, so a speed never swings back and forth around it. This holds
    // for a delta of 0 or more.
    if (v < target) return std::min(v + delta, target);
    return std::max(v - delta, target);
}
} // namespace

void VehicleController::describe(TypeBuilder<VehicleController>& t)
{
    t.summary("The vehicle package's driving model: joystick \"Vertical\" is throttle, brake against the rolling way "
              "and reverse, \"Horizontal\" steers; on the ground (a ray down from the car) the chassis rides at "
              "rideHeight and the wheels grip, turning the body's velocity onto the heading. Enabled only while the "
              "car is driven: parked cars carry it disabled.");
    t.field("maxSpeed", &VehicleController::maxSpeed);
    t.field("reverseSpeed", &VehicleController::reverseSpeed);
    t.field("acceleration", &VehicleController::acceleration);
    t.field("brakeDeceleration", &VehicleController::brakeDeceleration);
    t.field("rollingDeceleration", &VehicleController::rollingDeceleration);
    t.field("maxTurnRate", &VehicleController::maxTurnRate);
    t.field("turnFullSpeed", &VehicleController::turnFullSpeed);
    t.field("groundCheckDistance", &VehicleController::groundCheckDistance);
    t.field("rideHeight", &VehicleController::rideHeight);
    t.field("engineSound", &VehicleController::engineSound);
    t.field("idlePitch", &VehicleController::idlePitch);
    t.field("topPitch", &VehicleController::topPitch);
    // Zero is allowed because the divisions by maxSpeed and turnFullSpeed have their own branch
    // for it. The negated comparison also reports NaN, which a plain "less than 0" would let
    // through.
    t.validate([](const VehicleController& c) {
        std::vector<std::pair<std::string, std::string>> problems;
        const std::pair<const char*, float> limits[] = {
            {"maxSpeed", c.maxSpeed},
            {"reverseSpeed", c.reverseSpeed},
            {"acceleration", c.acceleration},
            {"brakeDeceleration", c.brakeDeceleration},
            {"rollingDeceleration", c.rollingDeceleration},
            {"turnFullSpeed", c.turnFullSpeed},
            {"groundCheckDistance", c.groundCheckDistance},
            {"rideHeight", c.rideHeight},
            {"idlePitch", c.idlePitch},
            {"topPitch", c.topPitch}};
        for (const auto& [name, value] : limits)
            if (!(value >= 0)) problems.emplace_back(name, "must be at least 0");
        return problems;
    });
}

float VehicleController::forwardSpeed() const
{
    const Body* body = gameObject().getComponent<Body>();
    if (!body) return 0;
    // The heading is flattened and brought back to length 1, so a car pitched on a slope does not
    // read too slow, and falling or rising adds nothing.
    Vec3 f = transform().forward();
    f.y = 0;
    const float len = glm::length(f);
    return len > 0 ? glm::dot(body->velocity, f / len) : 0.0f;
}

float VehicleController::nextSpeed(float current, float throttle, float step) const
{
    throttle = std::clamp(throttle, -1.0f, 1.0f);
    if (throttle > 0) {
        // Braking ends at 0 and does not run on into the other direction within the same step. At
        // -2 m/s with half throttle and a step of 0.02 s, the change is 12 × 0.5 × 0.02 = 0.12,
        // giving -1.88.
        if (current < -kStoppedSpeed) return approach(current, 0, brakeDeceleration * throttle * step);
        // A car pushed beyond maxSpeed is brought back down to it at this same rate, not cut off
        // at once.
        return approach(current, maxSpeed, acceleration * throttle * step);
    }
    if (throttle < 0) {
        if (current > kStoppedSpeed) return approach(current, 0, brakeDeceleration * -throttle * step);
        return approach(current, -reverseSpeed, acceleration * -throttle * step);
    }
    return approach(current, 0, rollingDeceleration * step);
}

float VehicleController::enginePitch(float speed) const
{
    // The absolute value makes the pitch rise in reverse as well. With the default settings, 7.5
    // m/s is a share of 0.5 and a pitch of 0.6 + 0.9 × 0.5 = 1.05.
    const float share = maxSpeed > 0 ? std::min(std::abs(speed) / maxSpeed, 1.0f) : 0.0f;
    return idlePitch + (topPitch - idlePitch) * share;
}

void VehicleController::fixedUpdate()
{
    // Done before the ground check, so the engine is still heard to follow the speed while the car
    // is in the air.
    if (AudioSource* engine = engineSound.get()) engine->pitch = enginePitch(forwardSpeed());
    Body* body = gameObject().getComponent<Body>();
    // Cleared first, so that each early return below reports the car as off the ground.
    grounded_ = false;
    if (!body || body->kinematic) return;
    PhysicsWorld* world = PhysicsWorld::of(app());
    if (!world) return;
    RaycastHit hit;
    CastFilter filter;
    // Without this the ray, which starts above the car's origin, could hit the car's own
    // colliders.
    filter.ignoreBody = body;
    filter.ignoreTriggers = true;
    const Vec3 origin = transform().position() + Vec3(0, kRayLift, 0);
    grounded_ = world->raycast(origin, Vec3(0, -1, 0), kRayLift + groundCheckDistance, hit, filter);
    if (!grounded_) return;
    // The wheels hold the chassis at its ride height: it never rubs on the road, so only the pedals,
    // the drag and what it runs into slow it.
    Vec3 p = transform().position();
    p.y = hit.point.y + rideHeight;
    transform().setPosition(p);
    // Removes only downward speed, which would otherwise carry the chassis below the height just
    // set.
    body->velocity.y = std::max(body->velocity.y, 0.0f);

    const float step = static_cast<float>(Time::kFixedDeltaTime);
    const Input& in = app().input();
    // Read before the steering turns the car, so the speed is measured along the old heading and
    // then carried over whole to the new one.
    const float current = forwardSpeed();
    const float speed = nextSpeed(current, in.joystickAxis(kThrottleAxis), step);

    // Steering turns the heading, more with speed, and mirrored when reversing as a real car does.
    const float steer = std::clamp(in.joystickAxis(kSteerAxis), -1.0f, 1.0f);
    // At 2.5 m/s with a turnFullSpeed of 5 the car turns at half rate, and standing still it
    // cannot turn. A turnFullSpeed of 0 gives the full rate at any speed.
    const float grip = turnFullSpeed > 0 ? std::min(std::abs(speed) / turnFullSpeed, 1.0f) : 1.0f;
    const float yaw = steer * maxTurnRate * grip * step * (speed < 0 ? -1.0f : 1.0f);
    if (yaw != 0) transform().rotate(Vec3(0, yaw, 0));

    Vec3 f = transform().forward();
    f.y = 0;
    const float len = glm::length(f);
    // A car pointing straight up or down has no heading on the ground plane, and dividing by len
    // would give NaN.
    if (len <= 0) return;
    f /= len;
    // Replacing both ground components discards sideways slip, which is what makes the wheels
    // grip.
    body->velocity.x = f.x * speed;
    body->velocity.z = f.z * speed;
    body->angularVelocity = Vec3(0.0f);
}

} // namespace dt
