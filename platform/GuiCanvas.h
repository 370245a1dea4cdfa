#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dt {

class App;
class Time;

// A rectangle of the screen in pixels. The origin is the top-left corner of the screen, x grows to
// the right and y downwards, as the immediate-mode GUI measures.
struct GuiRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const GuiRect&, const GuiRect&) = default;
};

// One texture drawn into a rectangle of the screen. The texture is a render texture by name (the
// name a camera's targetTexture renders into); the material is named the way a renderer's is.
struct GuiTextureDraw {
    std::string texture;
    std::string material;
    GuiRect rect;
};

// The texture draws of an app's immediate-mode GUI. Headless runs only record them; a window
// renderer draws the same list over the frame, in order.
class GuiCanvas {
public:
    // From an onGUI hook.
    void drawTexture(const Time& time, const GuiRect& rect, std::string texture, std::string material);

    // The draws of the latest GUI pass: this frame's once its pass has drawn something, else the
    // previous frame's. Empty when that pass drew nothing.
    std::span<const GuiTextureDraw> frameDraws(const Time& time) const;

private:
    std::uint64_t frame_ = 0;
    std::vector<GuiTextureDraw> draws_;
};

// The app's canvas.
GuiCanvas& guiCanvas(App& app);

} // namespace dt
