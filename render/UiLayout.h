#pragma once

#include "engine/Math.h"

#include <string>
#include <vector>

namespace dt {

class App;
class Button;
class GameObject;

// Where the UI widgets sit on a target of a given size. A widget's world position is in the game's
// screen pixels from the screen's centre, y up; the game's screen is fitted to the target's height.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;   // target pixels, origin bottom left
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

struct UiItem {
    enum class Kind { Panel, Slider, Button, Text };
    Kind kind = Kind::Panel;
    UiRect rect;
    Color color;
    float fill = 1;          // panels: the share filled from the left; sliders: the value's share
    std::string text;
    float fontPixels = 0;    // text height on the target
    Button* button = nullptr;
};

// Every visible widget, back to front (scene order, parents before children).
std::vector<UiItem> layoutUi(App& app, int targetWidth, int targetHeight);

// The front-most button under a target point that would take a touch, or null.
Button* buttonAt(const std::vector<UiItem>& items, float x, float y);

} // namespace dt
