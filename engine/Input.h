#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

// Where an input comes from. Each source has its own channel and the game reads their sum, so a
// script's axis holds while a person's key adds to it, and neither overwrites the other.
enum class InputSource : std::uint8_t { Script, Keyboard, Mouse, Touch, Stick };
inline constexpr std::size_t kInputSources = 5;

// Keyboard keys by name ("C", "9", "Space", "Escape", "LeftArrow" …), the standard axes fed by the
// arrow and WASD keys, and the virtual joystick's axes and buttons.
class Input {
public:
    // A key is held while any source holds it; down and up are the first press and the last release.
    bool getKey(std::string_view key) const;
    bool getKeyDown(std::string_view key) const;
    bool getKeyUp(std::string_view key) const;
    // "Horizontal" or "Vertical" from the keys: -1, 0 or 1.
    float getAxis(std::string_view axis) const;

    // The sum of every source's value, within -1 to 1.
    float joystickAxis(std::string_view axis) const;
    bool joystickButton(std::string_view button) const;       // held
    bool joystickButtonDown(std::string_view button) const;   // pressed in this frame

    // Every axis any source has set, in name order.
    std::vector<std::string> axisNames() const;

    // Whether this source alone holds the key (a window maps only its own keys to the stick).
    bool sourceHoldsKey(std::string_view key, InputSource source) const;

    void keyDown(const std::string& key, InputSource source = InputSource::Script);
    void keyUp(const std::string& key, InputSource source = InputSource::Script);
    void keyPress(const std::string& key, InputSource source = InputSource::Script);   // down in this frame, up at its end
    void setJoystickAxis(const std::string& axis, float value, InputSource source = InputSource::Script);
    void pressButton(const std::string& button);  // down in this frame only
    void setButton(const std::string& button, bool held, InputSource source = InputSource::Script);

    // End of frame: presses of this frame are over.
    void endFrame();

private:
    using Sources = std::uint8_t;   // one bit a source
    static Sources bit(InputSource s) { return static_cast<Sources>(1u << static_cast<unsigned>(s)); }

    std::map<std::string, Sources, std::less<>> held_;
    std::map<std::string, Sources, std::less<>> tapped_;
    std::set<std::string, std::less<>> down_, up_;
    std::map<std::string, std::array<float, kInputSources>, std::less<>> axes_;
    std::map<std::string, Sources, std::less<>> buttonsHeld_;
    std::set<std::string, std::less<>> buttonsDown_;
};

} // namespace dt
