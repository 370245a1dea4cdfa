#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>

namespace dt {

// The hovercraft drive, on the craft's root next to its body (rotation frozen: the drive owns the
// heading). A ray under the craft holds it at `hoverHeight` over solid ground on a sprung cushion;
// the joystick's "Vertical" axis pushes it along its heading and "Horizontal" turns it. The cushion
// barely grips sideways, so the craft glides on through turns and keeps going when let go.
class Hovercraft : public Component {
public:
    static constexpr std::string_view kTypeName = "Hovercraft";
    static void describe(TypeBuilder<Hovercraft>& t);

    std::string thrustAxis = "Vertical";
    std::string turnAxis = "Horizontal";
    float hoverHeight = 1.0f;
    float cushion = 40.0f;       // m/s² per metre below the hover height
    float cushionDamping = 6.0f; // 1/s
    float thrust = 8.0f;         // m/s² at full stick
    float turnRate = 60.0f;      // degrees per second at full stick
    float glideDrag = 0.3f;      // 1/s along the heading
    float sideGrip = 0.8f;       // 1/s across it

    bool hovering() const { return hovering_; }

    void start() override;
    void fixedUpdate() override;

private:
    float yaw_ = 0;
    bool hovering_ = false;
};

} // namespace dt
