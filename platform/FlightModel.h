#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

class Body;

// The aeroplane package's flight model, on the plane's root next to its body (rotation frozen: the
// model owns the attitude). Every physics step it reads four joystick axes: throttle (0 to 1;
// below 0 brakes the wheels), pitch (+1 nose up), roll (+1 banks right) and yaw (+1 turns right,
// nose wheel on the ground). Thrust pushes along the nose, air drag grows with the square of the
// airspeed, and lift holds the plane up in proportion to the square of its airspeed, in full from
// `liftSpeed`. The wings turn the velocity towards the nose, so a plane flies where it points and
// a banked plane turns. Wheels are ray casts under the plane: springs hold the body clear of the
// ground, so rolling on them is no collision; only a landing hard enough to bottom them out brings
// the body itself down on the ground.
class FlightModel : public Component {
public:
    static constexpr std::string_view kTypeName = "FlightModel";
    static void describe(TypeBuilder<FlightModel>& t);

    std::string throttleAxis = "Throttle";
    std::string pitchAxis = "Vertical";
    std::string rollAxis = "Horizontal";
    std::string yawAxis = "Yaw";
    float maxThrust = 6.0f;      // m/s² at full throttle
    float airDrag = 0.002f;      // 1/m: deceleration per squared m/s of airspeed
    float liftSpeed = 30.0f;     // m/s from which lift carries the whole weight
    float wingGrip = 3.0f;       // 1/s: how fast the velocity turns towards the nose
    float pitchRate = 20.0f;     // degrees per second at full stick
    float maxPitch = 30.0f;      // degrees either way
    float rollRate = 45.0f;
    float maxBank = 40.0f;
    float yawRate = 10.0f;       // rudder, degrees per second at full stick
    float steerRate = 30.0f;     // nose wheel, degrees per second at full stick
    float maxGroundPitch = 12.0f;   // nose up on the wheels, degrees
    // Wheels: where each ray starts, in the plane's own space, and the suspension under it.
    std::vector<Vec3> wheels{Vec3(0, -0.5f, 2.5f), Vec3(-1.2f, -0.5f, -0.5f), Vec3(1.2f, -0.5f, -0.5f)};
    float suspensionLength = 0.6f;
    float spring = 25.0f;          // m/s² per metre of compression, per wheel, for each unit of mass
    float damping = 6.0f;          // 1/s
    float rollingResistance = 0.2f;   // m/s²
    float brakeDeceleration = 5.0f;   // m/s² at full brake
    float sideGrip = 8.0f;            // 1/s: how fast the wheels stop a sideways slide

    bool grounded() const { return grounded_; }
    float airspeed() const;
    // The attitude the model holds, Euler degrees (pitch, yaw, roll).
    Vec3 attitude() const { return Vec3(pitch_, yaw_, roll_); }

    void start() override;
    void fixedUpdate() override;

private:
    Body* body();
    float axis(const std::string& name) const;

    float pitch_ = 0;
    float yaw_ = 0;
    float roll_ = 0;
    bool grounded_ = false;
};

} // namespace dt
