#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"

#include <string_view>

namespace dt {

// The vehicle package's driving model on the car's rigid body, fed by the virtual joystick: "Vertical"
// is throttle forward and, against the way the car rolls, the brake (then reverse); "Horizontal"
// steers. A ray from the car's origin down stands for the wheels: on the ground the chassis rides at
// `rideHeight` above the road (the car's colliders should clear it), the wheels grip, so each physics
// step the body's velocity is turned onto the car's heading, and the heading turns with the steering
// in proportion to the speed. Off the ground (or with no body) it does nothing. Enabled only while the player drives (the level UI switches it
// with the car's other scripts), so a parked car just rolls out under its drag.
class VehicleController : public Component {
public:
    static constexpr std::string_view kTypeName = "VehicleController";
    static void describe(TypeBuilder<VehicleController>& t);

    static constexpr std::string_view kSteerAxis = "Horizontal";
    static constexpr std::string_view kThrottleAxis = "Vertical";
    // Below this speed the car counts as stopped: the pedal then drives the other way.
    static constexpr float kStoppedSpeed = 0.1f;

    float maxSpeed = 15.0f;           // m/s forward, on full throttle
    float reverseSpeed = 4.0f;        // m/s backward
    float acceleration = 6.0f;        // m/s² at full throttle
    float brakeDeceleration = 12.0f;  // m/s² at full brake
    float rollingDeceleration = 1.0f; // m/s² with the pedal released
    float maxTurnRate = 90.0f;        // degrees a second at full lock, once at turnFullSpeed
    float turnFullSpeed = 5.0f;       // m/s from which the full turn rate applies
    float groundCheckDistance = 0.6f; // how far below the car's origin the wheels still touch
    float rideHeight = 0.0f;          // the car's origin above the road while on the ground
    Ref<AudioSource> engineSound;     // its pitch rises with the speed while the car is driven
    float idlePitch = 0.6f;           // the engine's pitch standing still
    float topPitch = 1.5f;            // and at maxSpeed

    // The speed along the car's heading: negative when reversing.
    float forwardSpeed() const;
    bool grounded() const { return grounded_; }

    void fixedUpdate() override;

    // The next forward speed after one step of `step` seconds with pedal `throttle` (-1..1), from
    // `current`; the car's own limits apply.
    float nextSpeed(float current, float throttle, float step) const;
    // The engine's pitch at a speed: idlePitch standing, topPitch from maxSpeed on, straight between.
    float enginePitch(float speed) const;

private:
    bool grounded_ = false;
};

} // namespace dt
