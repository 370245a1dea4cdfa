/*
 * Animates the moving parts of vehicle models by setting the local rotation of their joints.
 * Wheels compares the object's position and yaw with those of the last frame and derives roll and
 * steering from the difference, while Propeller spins at a rate taken from the throttle input.
 * Both add up an angle over the frames and write it as a whole rotation, replacing what the joint
 * held before.
 */
#include "platform/VehicleParts.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "platform/FlightModel.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {

float yawOf(const Transform& t)
{
    // 0 degrees is along +z and 90 along +x. The result jumps between 180 and -180, which code
    // comparing two yaws has to allow for.
    const Vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// Angles kept within one turn, so that a long drive does not lose float precision.
float wrapped(float degrees) { return std::fmod(degrees, 360.0f); }

} // namespace

void Wheels::describe(TypeBuilder<Wheels>& t)
{
    t.summary("A vehicle model's road wheels: each frame after the animation step the wheel joints roll by the "
              "distance the vehicle went along its forward (radius), and the steered ones turn by the angle that "
              "gives its turn at that speed over the wheelbase, up to maxSteer; read from how the object moved, so "
              "the vehicle controller and the traffic driver both turn them.");
    t.field("wheels", &Wheels::wheels);
    t.field("steered", &Wheels::steered);
    t.field("radius", &Wheels::radius);
    t.field("wheelbase", &Wheels::wheelbase);
    t.field("maxSteer", &Wheels::maxSteer);
    t.validate([](const Wheels& w) {
        std::vector<std::pair<std::string, std::string>> problems;
        // The roll divides by the radius, and a wheelbase of 0 would keep the steered wheels
        // straight in any turn.
        if (!(w.radius > 0)) problems.emplace_back("radius", "must be more than 0");
        if (!(w.wheelbase > 0)) problems.emplace_back("wheelbase", "must be more than 0");
        return problems;
    });
}

void Wheels::start()
{
    // Gives the first lateUpdate a pose to compare with; otherwise the car's distance from the
    // world origin would count as travel.
    lastPosition_ = transform().position();
    lastYaw_ = yawOf(transform());
}

void Wheels::lateUpdate()
{
    const Vec3 position = transform().position();
    const float yaw = yawOf(transform());
    const Vec3 moved = position - lastPosition_;
    float turned = yaw - lastYaw_;
    // Going from 179 to -179 gives -358, which is really a turn of 2 degrees.
    if (turned > 180) turned -= 360;
    if (turned < -180) turned += 360;
    lastPosition_ = position;
    lastYaw_ = yaw;

    // Signed, so reversing rolls the wheels back and also gives the right lock for the turn. With
    // a wheelbase of 2.5, turning 2 degrees over 0.25 m gives atan(2.5 × 0.0349 / 0.25), about 19
    // degrees.
    const float along = glm::dot(moved, transform().forward());
    roll_ = wrapped(roll_ + glm::degrees(along / radius));
    // Standing still the wheels keep their lock, as a parked car's do.
    if (std::fabs(along) > 1e-4f)
        steer_ = std::clamp(glm::degrees(std::atan(wheelbase * glm::radians(turned) / along)), -maxSteer, maxSteer);

    const Quat rolled = glm::angleAxis(glm::radians(roll_), Vec3(1, 0, 0));
    // The roll applies first and the steering after it; the other way round, the steering axis
    // would tumble with the wheel.
    const Quat steeredRoll = glm::angleAxis(glm::radians(steer_), Vec3(0, 1, 0)) * rolled;
    for (const auto& w : wheels)
        if (GameObject* o = w.get()) o->transform().localRotation = rolled;
    // Must follow the loop above: a joint in both lists gets the plain roll first, then this one
    // over it.
    for (const auto& w : steered)
        if (GameObject* o = w.get()) o->transform().localRotation = steeredRoll;
}

void Propeller::describe(TypeBuilder<Propeller>& t)
{
    t.summary("A plane's propeller: each frame after the animation step the propeller joint turns about its z at "
              "idleTurns turns a second with the throttle closed, fullTurns at full throttle (the throttle axis of "
              "the FlightModel on the same object; without one, idle).");
    t.field("propeller", &Propeller::propeller);
    t.field("idleTurns", &Propeller::idleTurns);
    t.field("fullTurns", &Propeller::fullTurns);
}

void Propeller::lateUpdate()
{
    float throttle = 0;
    if (const FlightModel* flight = gameObject().getComponent<FlightModel>())
        throttle = std::clamp(app().input().joystickAxis(flight->throttleAxis), 0.0f, 1.0f);
    // Half throttle with the defaults gives 2 + 0.5 × 23 = 13.5 turns a second. A negative axis
    // value was clamped to 0 and so idles.
    const float turns = idleTurns + throttle * (fullTurns - idleTurns);
    angle_ = wrapped(angle_ + 360.0f * turns * static_cast<float>(app().time().frameDelta()));
    if (GameObject* p = propeller.get()) p->transform().localRotation = glm::angleAxis(glm::radians(angle_), Vec3(0, 0, 1));
}

} // namespace dt
