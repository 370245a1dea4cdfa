#pragma once

#include <nlohmann/json.hpp>
#include "engine/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace dt {

class App;
class Button;
class GameObject;
class Registry;
using Json = nlohmann::json;

// How the game's UI canvas meets a target of any size. The canvas scales from its reference
// resolution by the target's width (match 0), its height (match 1) or a blend between, taken in
// log space so that 0.5 halves the difference either way. Widgets are laid out in canvas units,
// the scene's pixels at the reference resolution.
//
// A scene sets it under "ui": { "referenceResolution": [W, H], "match": M }. Without it the
// reference is the game's screen (--screen) fitted to the target's height.
struct CanvasScaler {
    Vec2 reference{1920, 1080};
    float match = 1;

    // Target pixels per canvas unit.
    float scale(int targetWidth, int targetHeight) const;

    // The scaler of the app's current scene.
    static CanvasScaler of(App& app);
    // Reads the "ui" settings; problems go to `report` with their place.
    static CanvasScaler read(const Json& settings, const std::function<void(const std::string&, const std::string&)>& report);
};

// The scene setting's check, for the loader.
void registerCanvasSettings(Registry& registry);

// Where the UI widgets sit on a target of a given size.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;   // target pixels, origin bottom left
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    bool overlaps(const UiRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool inside(float width, float height) const { return x >= 0 && y >= 0 && x + w <= width && y + h <= height; }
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
    GameObject* object = nullptr;
};

// Every visible widget, back to front (scene order, parents before children).
std::vector<UiItem> layoutUi(App& app, int targetWidth, int targetHeight);

// The front-most button under a target point that would take a touch, or null.
Button* buttonAt(const std::vector<UiItem>& items, float x, float y);

// The front-most item under a target point whose object has a component of that type, or null.
const UiItem* itemAt(const std::vector<UiItem>& items, float x, float y, std::string_view component);

} // namespace dt
