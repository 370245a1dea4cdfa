#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string_view>
#include <vector>

namespace dt {

// The road wheels of a vehicle's model: every frame, after the animation step, each wheel joint
// rolls by the distance the vehicle went along its own forward (so a car pushed back rolls back),
// and the steered ones turn by the angle that gives the vehicle's turn at that speed (the bicycle
// rule, from the wheelbase). It reads only how the vehicle's object moved, so it serves the
// player's vehicle controller and the traffic driver alike. A teleport counts as one long roll.
class Wheels : public Component {
public:
    static constexpr std::string_view kTypeName = "Wheels";
    static void describe(TypeBuilder<Wheels>& t);

    std::vector<Ref<GameObject>> wheels;    // every wheel joint: rolls about its x
    std::vector<Ref<GameObject>> steered;   // those of them that also steer, about their y
    float radius = 0.33f;                   // m
    float wheelbase = 2.5f;                 // m between the axles
    float maxSteer = 35.0f;                 // degrees either way

    float rollAngle() const { return roll_; }   // degrees, as the wheels stand now
    float steerAngle() const { return steer_; }

    void start() override;
    void lateUpdate() override;

private:
    Vec3 lastPosition_{0.0f};
    float lastYaw_ = 0;
    float roll_ = 0;
    float steer_ = 0;
};

// A plane's propeller: every frame, after the animation step, the propeller joint turns about its
// z at idleTurns turns a second with the throttle closed and fullTurns at full throttle, the
// throttle read from the flight model's throttle axis on the same object (none: idle).
class Propeller : public Component {
public:
    static constexpr std::string_view kTypeName = "Propeller";
    static void describe(TypeBuilder<Propeller>& t);

    Ref<GameObject> propeller;
    float idleTurns = 2.0f;
    float fullTurns = 25.0f;

    float angle() const { return angle_; }   // degrees, within one turn

    void lateUpdate() override;

private:
    float angle_ = 0;
};

} // namespace dt
