/*
 * Turns touches on the HUD into joystick axes and buttons, and fits the stick to the player's
 * settings. Calls to hold and release set h and v, which feed passes to the input on the Stick
 * source; JoystickButton does the same for a named button. Both let go when disabled.
 * LeftHandedLayout polls its setting each update and flips the layout only when it changes.
 */
#include "platform/Joystick.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "engine/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace dt {

void Joystick::describe(TypeBuilder<Joystick>& t)
{
    t.summary("On-screen stick: a finger drags the knob up to range canvas pixels from the base's centre; the "
              "offset over the range, beyond the dead zone, feeds the joystick axes on the stick's channel.");
    t.field("range", &Joystick::range);
    t.field("deadZone", &Joystick::deadZone);
    t.field("knob", &Joystick::knob);
    t.field("horizontalAxis", &Joystick::horizontalAxis);
    t.field("verticalAxis", &Joystick::verticalAxis);
    t.field("h", &Joystick::h);
    t.field("v", &Joystick::v);
}

// Kept as the base for every resize, so update multiplies the original scale and repeated frames
// do not compound.
void Joystick::awake() { designScale_ = gameObject().transform().localScale; }

float Joystick::sizeFactor() const
{
    const int percent = std::clamp(app().prefs().getInt(kStickSizeKey, 100), kStickSizeMin, kStickSizeMax);
    return static_cast<float>(percent) / 100.0f;
}

void Joystick::update()
{
    // The player may resize the stick from the settings at any time.
    gameObject().transform().localScale = designScale_ * sizeFactor();
}

void Joystick::hold(Vec2 offset)
{
    if (!isActiveAndEnabled()) return;
    // The floor keeps a range of 0 from dividing by zero below.
    const float reach = std::max(range, 1e-3f) * sizeFactor();
    const float length = glm::length(offset);
    // Shortens the drag but keeps its direction: with a reach of 80, a finger 100 straight up
    // becomes (0, 80) and v is 1.
    if (length > reach) offset *= reach / length;
    held_ = true;
    const float share = std::min(length / reach, 1.0f);
    // Values beyond the dead zone are not stretched: with a dead zone of 0.2 the output starts at
    // about 0.2, not at 0.
    if (share < deadZone) {
        h = v = 0;
    } else {
        h = offset.x / reach;
        v = offset.y / reach;
    }
    // The knob is a child: its offset is in the base's own (scaled) units.
    if (GameObject* k = knob.get()) {
        const Vec3 s = gameObject().transform().localScale;
        // At a scale of 2, a drag of 30 is 15 local units. A zero scale gives 0 instead of a
        // division by zero.
        k->transform().localPosition = {s.x != 0 ? offset.x / s.x : 0, s.y != 0 ? offset.y / s.y : 0, 0};
    }
    feed();
}

void Joystick::release()
{
    held_ = false;
    h = v = 0;
    if (GameObject* k = knob.get()) k->transform().localPosition = Vec3(0.0f);
    feed();
}

void Joystick::onDisable()
{
    // The axes are written only by hold and release, so a stick hidden under a finger would
    // otherwise leave its last push as the final value.
    if (held_) release();
}

void Joystick::feed()
{
    Input& in = app().input();
    in.setJoystickAxis(horizontalAxis, h, InputSource::Stick);
    in.setJoystickAxis(verticalAxis, v, InputSource::Stick);
}

void JoystickButton::describe(TypeBuilder<JoystickButton>& t)
{
    t.summary("A virtual joystick button (\"Jump\"): Press holds it on the stick's channel until Release.");
    t.field("buttonName", &JoystickButton::buttonName);
    t.op("Press", &JoystickButton::Press);
    t.op("Release", &JoystickButton::Release);
}

void JoystickButton::Press()
{
    down_ = true;
    app().input().setButton(buttonName, true, InputSource::Stick);
}

void JoystickButton::Release()
{
    down_ = false;
    app().input().setButton(buttonName, false, InputSource::Stick);
}

void JoystickButton::onDisable()
{
    // A button disabled while pressed may get no Release call, so it lets go itself.
    if (down_) Release();
}

void LeftHandedLayout::describe(TypeBuilder<LeftHandedLayout>& t)
{
    t.summary("Mirrors a HUD left to right while the settings store's \"StickLeftHanded\" is 1.");
    t.field("mirrored", &LeftHandedLayout::mirrored);
}

void LeftHandedLayout::start() { update(); }

void LeftHandedLayout::update()
{
    const bool wanted = app().prefs().getInt(kStickLeftHandedKey, 0) == 1;
    // Mirroring twice restores the layout, so it must run once per change; mirrored records which
    // way the layout stands now.
    if (wanted == mirrored) return;
    mirrored = wanted;
    mirror(gameObject());
}

void LeftHandedLayout::mirror(GameObject& container)
{
    for (GameObject* child : container.transform().children()) {
        Transform& t = child->transform();
        t.localPosition.x = -t.localPosition.x;
        if (Anchor* a = child->getComponent<Anchor>()) {
            // The ends swap as well as flip, which keeps min below max: anchors 0.1 to 0.3 become
            // 0.7 to 0.9, and offsets 10 to 50 become -50 to -10.
            const float lo = a->anchorMin.x, hi = a->anchorMax.x;
            a->anchorMin.x = 1 - hi;
            a->anchorMax.x = 1 - lo;
            const float offLo = a->offsetMin.x, offHi = a->offsetMax.x;
            a->offsetMin.x = -offHi;
            a->offsetMax.x = -offLo;
        }
        // A widget's own children sit on it and go with it; a plain container's are laid out
        // against the same box.
        const bool widget = child->getComponent<Image>() || child->getComponent<Button>() || child->getComponent<Text>() ||
                            child->getComponent<Slider>();
        if (!widget) mirror(*child);
    }
}

} // namespace dt
