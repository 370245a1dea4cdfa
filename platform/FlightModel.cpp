/*
 * Flies a plane by rewriting its body's velocity and rotation in each physics step. start() takes
 * the scene's attitude over into pitch_, yaw_ and roll_; from then on the stick changes these
 * angles and the rotation is rebuilt from them. fixedUpdate() works on a local copy of the
 * velocity: wheel rays first, which decide whether the ground or the air rules apply, then
 * attitude, then thrust, drag, lift and wing pull along the new nose, and last the tyres. Forces
 * are accelerations, so the body's mass plays no part here.
 */
#include "platform/FlightModel.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace dt {

void FlightModel::describe(TypeBuilder<FlightModel>& t)
{
    t.summary("The aeroplane package's flight model: throttle, pitch, roll and yaw from four joystick axes; thrust, "
              "air drag, lift by airspeed (whole weight from liftSpeed), wings that turn the velocity to the nose, "
              "banked turns, and ray-cast sprung wheels with brakes and a nose wheel, so rolling is no collision.");
    t.field("throttleAxis", &FlightModel::throttleAxis);
    t.field("pitchAxis", &FlightModel::pitchAxis);
    t.field("rollAxis", &FlightModel::rollAxis);
    t.field("yawAxis", &FlightModel::yawAxis);
    t.field("maxThrust", &FlightModel::maxThrust);
    t.field("airDrag", &FlightModel::airDrag);
    t.field("liftSpeed", &FlightModel::liftSpeed);
    t.field("wingGrip", &FlightModel::wingGrip);
    t.field("pitchRate", &FlightModel::pitchRate);
    t.field("maxPitch", &FlightModel::maxPitch);
    t.field("rollRate", &FlightModel::rollRate);
    t.field("maxBank", &FlightModel::maxBank);
    t.field("yawRate", &FlightModel::yawRate);
    t.field("steerRate", &FlightModel::steerRate);
    t.field("maxGroundPitch", &FlightModel::maxGroundPitch);
    t.field("wheels", &FlightModel::wheels);
    t.field("suspensionLength", &FlightModel::suspensionLength);
    t.field("spring", &FlightModel::spring);
    t.field("damping", &FlightModel::damping);
    t.field("rollingResistance", &FlightModel::rollingResistance);
    t.field("brakeDeceleration", &FlightModel::brakeDeceleration);
    t.field("sideGrip", &FlightModel::sideGrip);
    t.validate([](const FlightModel& m) {
        std::vector<std::pair<std::string, std::string>> problems;
        if (!(m.liftSpeed > 0)) problems.emplace_back("liftSpeed", "must be more than 0");
        if (!(m.suspensionLength > 0)) problems.emplace_back("suspensionLength", "must be more than 0");
        if (!(m.maxThrust >= 0)) problems.emplace_back("maxThrust", "must be 0 or more");
        if (!(m.airDrag >= 0)) problems.emplace_back("airDrag", "must be 0 or more");
        return problems;
    });
    t.property("grounded", &FlightModel::grounded);
    t.property("airspeed", &FlightModel::airspeed);
}

Body* FlightModel::body() { return gameObject().getComponent<Body>(); }

float FlightModel::axis(const std::string& name) const
{
    return std::clamp(app().input().joystickAxis(name), -1.0f, 1.0f);
}

float FlightModel::airspeed() const
{
    const Body* b = gameObject().getComponent<Body>();
    return b ? glm::length(b->velocity) : 0.0f;
}

// Angles over 180 are taken as negative, so 350 becomes -10. The limits and the levelling in
// fixedUpdate() count from 0 and would otherwise clamp a slight nose-up of 350 to full nose-down.
void FlightModel::start()
{
    const Vec3 e = transform().eulerAngles();
    pitch_ = e.x > 180.0f ? e.x - 360.0f : e.x;
    yaw_ = e.y;
    roll_ = e.z > 180.0f ? e.z - 360.0f : e.z;
    if (Body* b = body()) b->freezeRotation = true;
}

namespace {

// Moves by at most step and stops at the goal: from 3 to 0 with a step of 5 gives 0, not -2. The
// step must not be negative.
float approach(float from, float to, float step)
{
    if (from < to) return std::min(from + step, to);
    return std::max(from - step, to);
}

} // namespace

void FlightModel::fixedUpdate()
{
    Body* b = body();
    if (!b) return;
    PhysicsWorld* world = PhysicsWorld::of(app());
    const Vec3 gravity = world ? world->gravity() : Vec3(0.0f, -9.81f, 0.0f);
    const float g = glm::length(gravity);
    const float dt = app().time().fixedDeltaTime();
    const float throttle = axis(throttleAxis);
    const float pitchIn = axis(pitchAxis);
    const float rollIn = axis(rollAxis);
    const float yawIn = axis(yawAxis);
    Vec3 v = b->velocity;

    // Wheels: a spring and damper under each ray that reaches the ground.
    const Quat q = quatFromEuler(attitude());
    const Vec3 at = transform().position();
    int contacts = 0;
    float push = 0;   // upward, m/s² from the springs and dampers
    if (world && !wheels.empty()) {
        CastFilter filter;
        filter.ignoreBody = b;
        filter.ignoreTriggers = true;
        // The ray starts turn with the plane, but the rays themselves go straight down in world
        // axes, even in a bank.
        for (const Vec3& w : wheels) {
            RaycastHit hit;
            if (!world->raycast(at + q * w, Vec3(0, -1, 0), suspensionLength, hit, filter)) continue;
            ++contacts;
            // A hit at 0.5 of 0.6 m adds 25 * 0.1 = 2.5 m/s². With three wheels and gravity 9.81
            // the plane rests at about 0.13 m of compression each.
            push += spring * (suspensionLength - hit.distance);
        }
    }
    grounded_ = contacts > 0;
    if (grounded_) {
        // Damping fades with the wheels that have left the ground: one of three touching gives a
        // third of it.
        const float share = static_cast<float>(contacts) / static_cast<float>(wheels.size());
        push -= damping * v.y * share;
        v.y += std::max(push, 0.0f) * dt;   // wheels hold the plane up, never pull it down
    }

    // Attitude from the stick.
    const float speed = glm::length(v);
    // Positive pitch_ is nose down, hence the minus for a stick that raises the nose.
    pitch_ = std::clamp(pitch_ - pitchIn * pitchRate * dt, -maxPitch, maxPitch);
    if (grounded_) {
        // On the wheels: wings level, the nose only up to the tail's reach, and down again when let go.
        roll_ = approach(roll_, 0.0f, rollRate * dt);
        if (pitchIn == 0.0f) pitch_ = approach(pitch_, 0.0f, pitchRate * dt);
        pitch_ = std::clamp(pitch_, -maxGroundPitch, 0.0f);
        const Vec3 flat = forwardOf(quatFromEuler(Vec3(0, yaw_, 0)));
        const float along = glm::dot(v, flat);
        // Steering needs rolling: none at standstill, half at 2.5 m/s, full from 5 m/s.
        yaw_ += yawIn * steerRate * dt * std::min(1.0f, std::abs(along) / 5.0f);
    } else {
        // Negative roll_ is a bank to the right. The stick sets a bank angle, not a roll speed, so
        // a centred stick brings the wings level.
        roll_ = approach(roll_, -rollIn * maxBank, rollRate * dt);
        // Rate of a balanced turn in radians per second: 30 degrees of bank at 30 m/s gives 9.81 *
        // 0.577 / 30, about 0.19, or 11 degrees per second. The floor of 10 m/s avoids a division
        // by zero and wild turning at low speed.
        const float turn = g * std::tan(glm::radians(-roll_)) / std::max(speed, 10.0f);
        yaw_ += (glm::degrees(turn) + yawIn * yawRate) * dt;
    }
    yaw_ = std::fmod(yaw_, 360.0f);
    const Quat attitudeNow = quatFromEuler(attitude());
    const Vec3 nose = forwardOf(attitudeNow);

    // Thrust, air drag, lift and the wings' pull of the velocity towards the nose.
    if (throttle > 0) v += nose * (maxThrust * throttle * dt);
    // Sets the top speed: in level flight at full throttle the defaults balance near 55 m/s, where
    // 0.002 * 55² is about 6.
    v -= v * (glm::length(v) * airDrag * dt);
    const float ahead = std::max(0.0f, glm::dot(v, nose));
    // Only speed along the nose lifts. At 15 m/s with a liftSpeed of 30 a quarter of the weight is
    // carried; the cap at 1 keeps extra speed from pushing the plane upwards.
    const float carried = std::min(1.0f, (ahead / liftSpeed) * (ahead / liftSpeed));
    v -= gravity * (carried * dt);
    const Vec3 across = v - nose * glm::dot(v, nose);
    // The wing pull fades along with the lift, so a stalled plane falls instead of being steered
    // by its nose. The cap keeps a long step from reversing the sideways part.
    v -= across * std::min(1.0f, wingGrip * carried * dt);

    if (grounded_) {
        // Rolling resistance and brakes act along the heading, the tyres against a sideways slide.
        const Vec3 flat = forwardOf(quatFromEuler(Vec3(0, yaw_, 0)));
        const Vec3 side(flat.z, 0.0f, -flat.x);
        const float along = glm::dot(v, flat);
        const float decel = rollingResistance + (throttle < 0 ? -throttle * brakeDeceleration : 0.0f);
        // Limited to the speed that is left, so braking ends at a standstill and never drives the
        // plane backwards.
        const float slow = std::min(std::abs(along), decel * dt);
        v -= flat * (along > 0 ? slow : -slow);
        v -= side * (glm::dot(v, side) * std::min(1.0f, sideGrip * dt));
    }

    b->velocity = v;
    // Spin is cleared because the rotation comes from the three angles alone; a turn given by a
    // collision would be overwritten anyway.
    b->angularVelocity = Vec3(0.0f);
    transform().setRotation(attitudeNow);
}

} // namespace dt
