#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace dt {

// Keyboard keys by name ("C", "9", "Space", "Escape", "LeftArrow" …), the standard axes fed by the
// arrow and WASD keys, and the virtual joystick's axes and buttons.
class Input {
public:
    bool getKey(std::string_view key) const;
    bool getKeyDown(std::string_view key) const;
    bool getKeyUp(std::string_view key) const;
    // "Horizontal" or "Vertical" from the keys: -1, 0 or 1.
    float getAxis(std::string_view axis) const;

    float joystickAxis(std::string_view axis) const;
    bool joystickButton(std::string_view button) const;       // held
    bool joystickButtonDown(std::string_view button) const;   // pressed in this frame

    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void keyPress(const std::string& key);     // down in this frame, up at its end
    void setJoystickAxis(const std::string& axis, float value);
    void pressButton(const std::string& button);  // down in this frame only
    void setButton(const std::string& button, bool held);

    // End of frame: presses of this frame are over.
    void endFrame();

private:
    std::set<std::string, std::less<>> held_, down_, up_, tapped_;
    std::map<std::string, float, std::less<>> axes_;
    std::set<std::string, std::less<>> buttonsHeld_, buttonsDown_, buttonsTapped_;
};

} // namespace dt
