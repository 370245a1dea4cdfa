/*
 * Tracks which sources hold a key or button as one bit per source, keeps one value per source for
 * each joystick axis, and answers the game's queries from that state. Held state and axis values
 * last across frames, while the down and up sets collect this frame's changes. endFrame clears
 * those changes, so it has to run after the game has read the frame's input. A held entry exists
 * just as long as one of its bits is set, which is why the queries test presence alone.
 */
#include "engine/Input.h"

#include <algorithm>

namespace dt {

bool Input::getKey(std::string_view key) const { return held_.count(key) > 0; }
bool Input::getKeyDown(std::string_view key) const { return down_.count(key) > 0; }
bool Input::getKeyUp(std::string_view key) const { return up_.count(key) > 0; }

float Input::getAxis(std::string_view axis) const
{
    // Either key of a side counts once, so D with RightArrow still gives 1, while D with LeftArrow
    // gives 1 - 1 = 0.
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
    if (it == axes_.end()) return 0.0f;
    float sum = 0;
    for (float v : it->second) sum += v;
    return std::clamp(sum, -1.0f, 1.0f);
}

std::vector<std::string> Input::axisNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, values] : axes_) names.push_back(name);
    return names;
}

bool Input::joystickButton(std::string_view button) const
{
    return buttonsHeld_.count(button) > 0 || buttonsDown_.count(button) > 0;
}

bool Input::joystickButtonDown(std::string_view button) const { return buttonsDown_.count(button) > 0; }

bool Input::sourceHoldsKey(std::string_view key, InputSource source) const
{
    auto it = held_.find(key);
    return it != held_.end() && (it->second & bit(source));
}

void Input::keyDown(const std::string& key, InputSource source)
{
    // A key that is already held gains the new source's bit but no second down edge.
    auto [it, first] = held_.try_emplace(key, Sources{0});
    if (first) down_.insert(key);
    it->second |= bit(source);
}

void Input::keyUp(const std::string& key, InputSource source)
{
    auto it = held_.find(key);
    if (it == held_.end()) return;
    it->second &= static_cast<Sources>(~bit(source));
    // With Script (bit 0) and Keyboard (bit 1) holding, the mask is 3; a release by Script leaves
    // 2, so the key stays held and no key-up is reported.
    if (it->second == 0) {
        held_.erase(it);
        up_.insert(key);
    }
}

void Input::keyPress(const std::string& key, InputSource source)
{
    keyDown(key, source);
    tapped_[key] |= bit(source);
}

void Input::setJoystickAxis(const std::string& axis, float value, InputSource source)
{
    auto& values = axes_.try_emplace(axis, std::array<float, kInputSources>{}).first->second;
    values[static_cast<std::size_t>(source)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::pressButton(const std::string& button) { buttonsDown_.insert(button); }

void Input::setButton(const std::string& button, bool held, InputSource source)
{
    if (held) {
        auto [it, first] = buttonsHeld_.try_emplace(button, Sources{0});
        if (first) buttonsDown_.insert(button);
        it->second |= bit(source);
    } else if (auto it = buttonsHeld_.find(button); it != buttonsHeld_.end()) {
        it->second &= static_cast<Sources>(~bit(source));
        if (it->second == 0) buttonsHeld_.erase(it);
    }
}

void Input::endFrame()
{
    // Cleared before the taps are released below, because keyUp adds to up_ and those entries must
    // outlast this call.
    down_.clear();
    up_.clear();
    // A one-frame press is released now; its key-up shows in the next frame.
    const auto tapped = std::move(tapped_);
    // A moved-from map has no guaranteed content, so it is emptied explicitly.
    tapped_.clear();
    for (const auto& [key, sources] : tapped)
        for (std::size_t s = 0; s < kInputSources; ++s)
            if (sources & (1u << s)) keyUp(key, static_cast<InputSource>(s));
    buttonsDown_.clear();
}

} // namespace dt
