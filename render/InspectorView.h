#pragma once

#include <map>
#include <utility>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace dt {

class App;
class Inspector;

// Draws the inspector (and a scene's reload problems) with Dear ImGui over the frame just drawn,
// in the current GL context. Its model is the program's Inspector; here is only the drawing.
class InspectorView {
public:
    InspectorView() = default;
    ~InspectorView();
    InspectorView(const InspectorView&) = delete;
    InspectorView& operator=(const InspectorView&) = delete;

    // With the window and its GL context, or offscreen (null window): the picture's size is then
    // told at each draw, and there is no input.
    bool init(SDL_Window* window, void* glContext, std::string& error);
    void processEvent(const SDL_Event& e);
    // Whether a point of the window (in window points) is on one of the panels drawn last, so that
    // a press there is the inspector's. Told by the panels' places, not by what ImGui saw hovered
    // in its last frame: a move and a click that come in one batch would find that out of date.
    bool covers(float x, float y) const;
    // Whether a value is being typed into the inspector: the keyboard is not the game's then.
    bool wantsKeyboard() const;
    void draw(App& app, Inspector& inspector, int width, int height);

private:
    void build(App& app, Inspector& inspector, int width, int height);
    void scenePanel(App& app, Inspector& inspector, int width, int height);
    void objectPanel(App& app, Inspector& inspector, int width, int height);
    void addPanel();   // the panel being built, for covers()

    struct Rect {
        float x, y, w, h;
    };
    std::vector<Rect> panels_;
    // Key releases held back a frame: ImGui 1.86 reads keys as held or not once a frame, so a key
    // pressed and let go between two frames (a quick Return) would never be seen.
    std::vector<int> downSinceFrame_;              // scancodes
    std::vector<std::pair<int, int>> heldBack_;     // scancode and key code of each release
    void* context_ = nullptr;   // ImGuiContext
    SDL_Window* window_ = nullptr;
    bool sdl_ = false, gl_ = false;
    bool warmed_ = false;
    // The field being typed in and its text, and the last refusal of each field of the object shown.
    std::string typingKey_, typingText_;
    std::map<std::string, std::string> refusals_;
    const void* shown_ = nullptr;
};

} // namespace dt
