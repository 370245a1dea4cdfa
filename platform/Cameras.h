#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The vehicle package's car camera: while enabled it sits behind and above its target and looks
// at it (pulled in front of walls by a KeepInView on the same object).
class CarCamera : public Component {
public:
    static constexpr std::string_view kTypeName = "CarCamera";
    static void describe(TypeBuilder<CarCamera>& t);

    Ref<GameObject> target;
    float distance = 6.0f;
    float height = 2.5f;

    void lateUpdate() override;
};

// The on-foot follow camera: while enabled it trails the followed object (`target`) at `offset` and
// looks at a point `lookHeight` above its feet. The offset is in world axes, or behind the
// target's heading when `turnWithTarget` is on. The gap to its place shrinks exponentially at
// `followSpeed` per second (after t seconds e^(-followSpeed t) of it is left, at any frame rate;
// 0 or less: rigid), never exceeds `maxLag` metres (0 or less: no limit), and closes at once when
// the camera is enabled or given another object, so a switch never sweeps across the level. A
// KeepInView on the same object keeps walls and people out of the line of sight.
class FollowCamera : public Component {
public:
    static constexpr std::string_view kTypeName = "FollowCamera";
    static void describe(TypeBuilder<FollowCamera>& t);

    Ref<GameObject> target;
    Vec3 offset{0.0f, 2.0f, -4.0f};
    float lookHeight = 1.0f;
    bool turnWithTarget = false;
    float followSpeed = 8.0f;   // per second
    float turnSpeed = 4.0f;     // per second, for the heading when turnWithTarget
    float maxLag = 3.0f;        // metres

    void onEnable() override;
    // After the characters have moved this frame.
    void lateUpdate() override;

private:
    // Where the camera would sit with no lag, for the current heading.
    Vec3 restingPosition() const;
    Vec3 easedFrom() const;

    Ref<GameObject> followed_;
    float heading_ = 0.0f;   // degrees of yaw, when turnWithTarget
    bool snap_ = true;
    // Its own place before a KeepInView pulled it in, and where it was shown.
    Vec3 free_{0.0f};
    Vec3 shown_{0.0f};
    bool placed_ = false;
};

} // namespace dt
