/*
 * Turns key and joystick events into state that can be polled during a frame. Events fill the held
 * sets and the one-frame sets, the getters only read them, and endFrame() has to run once after
 * the frame's readers, or presses would show again in the next frame.
 */
#include "engine/Input.h"

namespace dt {

bool Input::getKey(std::string_view key) const { return held_.count(key) > 0; }
bool Input::getKeyDown(std::string_view key) const { return down_.count(key) > 0; }
bool Input::getKeyUp(std::string_view key) const { return up_.count(key) > 0; }

float Input::getAxis(std::string_view axis) const
{
    // Opposite keys cancel out: D with LeftArrow gives 1 - 1 = 0. Two keys for the same side still
    // count once.
    auto pair = [this](const char* plusA, const char* plusB, const char* minusA, const char* minusB) {
        float v = 0;
        if (getKey(plusA) || getKey(plusB)) v += 1;
        if (getKey(minusA) || getKey(minusB)) v -= 1;
        return v;
    };
    if (axis == "Horizontal") return pair("RightArrow", "D", "LeftArrow", "A");
    if (axis == "Vertical") return pair("UpArrow", "W", "DownArrow", "S");
    return 0;
}

float Input::joystickAxis(std::string_view axis) const
{
    auto it = axes_.find(axis);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::joystickButton(std::string_view button) const
{
    // A button from pressButton() is never in the held set, so the second test makes it read as
    // held for its one frame.
    return buttonsHeld_.count(button) > 0 || buttonsDown_.count(button) > 0;
}

bool Input::joystickButtonDown(std::string_view button) const { return buttonsDown_.count(button) > 0; }

void Input::keyDown(const std::string& key)
{
    // Only a key that was not held yet counts as newly down, so repeated events for a held key are
    // ignored.
    if (held_.insert(key).second) down_.insert(key);
}

void Input::keyUp(const std::string& key)
{
    if (held_.erase(key)) up_.insert(key);
}

void Input::keyPress(const std::string& key)
{
    keyDown(key);
    tapped_.insert(key);
}

void Input::setJoystickAxis(const std::string& axis, float value)
{
    if (value > 1) value = 1;
    if (value < -1) value = -1;
    axes_[axis] = value;
}

void Input::pressButton(const std::string& button)
{
    buttonsDown_.insert(button);
    buttonsTapped_.insert(button);
}

void Input::setButton(const std::string& button, bool held)
{
    if (held) {
        if (buttonsHeld_.insert(button).second) buttonsDown_.insert(button);
    } else {
        buttonsHeld_.erase(button);
    }
}

void Input::endFrame()
{
    down_.clear();
    // Cleared before the tapped keys are released below, or their key-ups would be lost.
    up_.clear();
    // A one-frame press is released now; its key-up shows in the next frame.
    for (const auto& k : tapped_)
        if (held_.erase(k)) up_.insert(k);
    tapped_.clear();
    buttonsDown_.clear();
    buttonsTapped_.clear();
}

} // namespace dt
