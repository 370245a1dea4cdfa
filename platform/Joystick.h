#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

#include <string>
#include <string_view>

namespace dt {

// The settings store's keys for the on-screen stick: its size in percent of the scene's and
// whether it sits on the other side for a left hand.
inline constexpr std::string_view kStickSizeKey = "StickSize";
inline constexpr std::string_view kStickLeftHandedKey = "StickLeftHanded";
inline constexpr int kStickSizeMin = 50, kStickSizeMax = 150;

// The on-screen stick: a base (this object's Image, the area a finger grabs) and a knob (a child
// object) that follows the finger up to `range` canvas pixels from the centre. The axes are the
// knob's offset over the range, on the stick's own input channel; within the dead zone (a share of
// the range) they are 0.
class Joystick : public Component {
public:
    static constexpr std::string_view kTypeName = "Joystick";
    static void describe(TypeBuilder<Joystick>& t);

    float range = 100;
    float deadZone = 0.15f;
    Ref<GameObject> knob;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float h = 0, v = 0;   // what the stick gives now

    // A finger at this offset from the base's centre, in canvas pixels, y up.
    void hold(Vec2 offset);
    void release();
    bool held() const { return held_; }

    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void feed();
    float sizeFactor() const;

    bool held_ = false;
    Vec3 designScale_{1.0f};
};

// A button of the virtual joystick ("Jump"): bound to an on-screen Button's press and release, it
// holds the joystick button on the stick's channel while the finger is down.
class JoystickButton : public Component {
public:
    static constexpr std::string_view kTypeName = "JoystickButton";
    static void describe(TypeBuilder<JoystickButton>& t);

    std::string buttonName = "Jump";

    void Press();
    void Release();
    void onDisable() override;

private:
    bool down_ = false;
};

// Puts a HUD the other way round for a left hand while the store says so: every object laid out
// against this one's box (its children, and theirs while they have no widget of their own) has its
// anchors and horizontal offsets mirrored.
class LeftHandedLayout : public Component {
public:
    static constexpr std::string_view kTypeName = "LeftHandedLayout";
    static void describe(TypeBuilder<LeftHandedLayout>& t);

    bool mirrored = false;   // as laid out now

    void start() override;
    void update() override;

private:
    void mirror(GameObject& container);
};

} // namespace dt
