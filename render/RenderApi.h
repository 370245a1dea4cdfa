#pragma once

// The drawing side of the program lives in a module of its own that the command line loads only to
// open a window or take a picture, so that a headless run needs none of its libraries.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dt {

class App;
class GameObject;
class Inspector;

// A render texture the game's GUI draws over the frame: what the camera rendering into `texture`
// sees, shown in a rectangle of the game's screen (pixels, origin top left, y down).
struct ScreenTexture {
    std::string texture;
    float x = 0, y = 0, width = 0, height = 0;
};

// What drawing the models cost, added up over the frames drawn with it.
struct DrawStats {
    double models = 0;     // seconds drawing them, waited for to the last pixel
    double skinning = 0;   // seconds of that working out their joints' matrices
};

struct DrawOptions {
    bool debugDraw = false;   // trigger volumes too, and the colliders that models stand for
    bool models = true;       // false: objects with a Model drawn as their collider shapes instead
    DrawStats* stats = nullptr;   // when set, each frame measures its models (which slows it a little)
    bool looks = true;        // shadows, sky, effects and hit feedback (off to measure what they cost)
    std::string caption;      // written in the picture's bottom left corner (a contact sheet's times)
    // This frame's GUI texture draws, in order (the program knows where the game keeps them).
    std::function<std::vector<ScreenTexture>(App&)> screenTextures;
    // The inspector drawn over the frame (F1 opens it in a window), and a scene's reload problems;
    // null for neither.
    Inspector* inspector = nullptr;
};

// A picture, top row first, four bytes a pixel (RGBA).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Draws frames of an app into memory.
class OffscreenRenderer {
public:
    virtual ~OffscreenRenderer() = default;
    virtual bool draw(App& app, Picture& out, std::string& error) = 0;
    // The caption of the pictures drawn from now on; empty for none.
    virtual void setCaption(const std::string& text) = 0;
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "downtown";
    DrawOptions draw;
    // A touch dragged across the window: "Left", "Right", "Up" or "Down".
    std::function<void(const std::string& direction)> onSwipe;
    // What the person did, as the window hands it to the game, for a recording of the run. Each is
    // told just before the game takes it; any may be empty.
    struct Heard {
        std::function<void(const std::string& key, bool down)> key;
        std::function<void(const std::string& button)> button;   // a virtual joystick button pressed
        std::function<void(GameObject& button)> press, release, click;
        std::function<void(GameObject& slider)> slide;
        std::function<void(GameObject& touched)> tap;
    } heard;
};

// A window that shows an app and feeds it the player's keyboard, mouse and touches.
class GameWindow {
public:
    virtual ~GameWindow() = default;
    // The display's refresh rate in frames per second.
    virtual int refreshRate() const = 0;
    // Takes the events since the last frame into the app's input; false once the window closed.
    virtual bool pump(App& app) = 0;
    // Draws the app's current frame and shows it (the caller paces the frames; the swap may wait for
    // the display).
    virtual void present(App& app) = 0;
};

struct RenderApi {
    int version;
    std::unique_ptr<OffscreenRenderer> (*openOffscreen)(int width, int height, const DrawOptions& options, std::string& error);
    std::unique_ptr<GameWindow> (*openWindow)(const WindowOptions& options, std::string& error);
    bool (*writePng)(const std::string& file, const Picture& picture, std::string& error);
};

inline constexpr int kRenderApiVersion = 3;
inline constexpr const char* kRenderApiSymbol = "dt_render_api";

} // namespace dt

extern "C" const dt::RenderApi* dt_render_api();
