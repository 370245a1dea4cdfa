/*
 * Shows the app in an SDL window and turns keyboard, mouse and touch events into its input. open()
 * brings up SDL, the window, the GL context and the drawer; after that each frame is one pump()
 * for the events and one present() for the picture. Mouse and fingers both end up in one Touches
 * object, in drawable pixels with the origin at the bottom left, and a tap it reports becomes a
 * ray into the scene. The inspector gets a look at each event, and a press that starts on its
 * panels is kept from the game. The callbacks in options_ hear of the keys, button presses and
 * taps handled here just before the game does.
 */
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Ref.h"
#include "engine/UI.h"
#include "platform/Touches.h"
#include "engine/physics/PhysicsWorld.h"
#include "render/Draw.h"
#include "render/InspectorView.h"
#include "render/RenderApi.h"
#include "engine/UiLayout.h"
#include "app/Inspector.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace dt {

namespace {

// The game's key names for the keys a player can press.
std::string keyName(SDL_Keycode k)
{
    // SDL's codes for letters and digits are their ASCII characters, so an offset is enough:
    // SDLK_c is 2 past SDLK_a and gives "C".
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('A' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
    switch (k) {
    case SDLK_SPACE: return "Space";
    case SDLK_ESCAPE: return "Escape";
    // The code SDL gives for Android's back button.
    case SDLK_AC_BACK: return "Back";
    case SDLK_RETURN: return "Return";
    case SDLK_TAB: return "Tab";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_LEFT: return "LeftArrow";
    case SDLK_RIGHT: return "RightArrow";
    case SDLK_UP: return "UpArrow";
    case SDLK_DOWN: return "DownArrow";
    case SDLK_LSHIFT: return "LeftShift";
    case SDLK_RSHIFT: return "RightShift";
    case SDLK_LCTRL: return "LeftControl";
    // An empty name tells pump() to leave the key alone.
    default: return "";
    }
}

// The mouse is one more finger, apart from SDL's own mouse events made from touches.
constexpr std::int64_t kMouseFinger = -1;

class SdlWindow : public GameWindow {
public:
    explicit SdlWindow(const WindowOptions& o) : options_(o)
    {
        // Passes what Touches reports on to the callback of that name, if one is set. The lambda
        // holds `this`, so the window must stay at one address, as it does behind the unique_ptr
        // from openWindow().
        touches_.heard = [this](const char* what, GameObject& o) {
            const auto& h = heard();
            // Made a string so that the comparisons below are of text and not of pointers.
            const std::string w = what;
            if (w == "press" && h.press) h.press(o);
            else if (w == "release" && h.release) h.release(o);
            else if (w == "click" && h.click) h.click(o);
            else if (w == "slide" && h.slide) h.slide(o);
        };
    }

    ~SdlWindow() override
    {
        // Undoes open() in reverse: what owns GL objects goes while the context is current, then
        // the context, the window and SDL's video. Each step has its own check, so this also
        // cleans up after an open() that stopped halfway.
        if (context_) {
            SDL_GL_MakeCurrent(window_, context_);
            drawer_.reset();
            inspector_.reset();
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(std::string& error)
    {
        // Without a display SDL would fall back on drivers that show nothing.
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        // A driver named in the environment counts as a display, so a run can ask for SDL's
        // offscreen driver on purpose.
        const bool anyDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || (chosen && *chosen);
        if (!anyDisplay) {
            error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display to open a window on (") + SDL_GetError() + ")";
            return false;
        }
        // Set at once, so that the failures below still shut SDL's video down.
        started_ = true;
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // These drivers are refused only when SDL fell back on them by itself.
        if (!(chosen && *chosen) && (driver == "offscreen" || driver == "dummy")) {
            error = "no display to open a window on (only SDL's " + driver + " driver is available)";
            return false;
        }
        // SDL reads these attributes when it makes the window and the context, so they have to be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                   options_.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = std::string("the window could not be opened (") + SDL_GetError() + ")";
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = std::string("no OpenGL 3.3 core context for the window (") + SDL_GetError() + ")";
            return false;
        }
        // Asks for swaps in step with the display, which is why present() may wait.
        SDL_GL_SetSwapInterval(1);
        SDL_DisplayMode mode;
        // A display that reports no rate gives 0, and then rate_ keeps its default of 60.
        if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
            rate_ = mode.refresh_rate;
        // The context just made is current, as the drawer's GL calls need.
        drawer_ = std::make_unique<Drawer>();
        if (!drawer_->init(error)) return false;
        return true;
    }

    int refreshRate() const override { return rate_; }

    bool pump(App& app) override
    {
        Input& in = app.input();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (inspector_) inspector_->processEvent(e);
            switch (e.type) {
            // Leaves at once: later events stay in the queue and the joystick is not brought up to
            // date.
            case SDL_QUIT: return false;
            case SDL_KEYDOWN:
                // Repeats of a held key are dropped, so that one press reaches the game as one.
                if (e.key.repeat) break;
                // Comes before the check on typing, so F1 closes the inspector even while a field
                // has the keyboard.
                if (e.key.keysym.sym == SDLK_F1 && options_.draw.inspector) {
                    options_.draw.inspector->open = !options_.draw.inspector->open;
                    break;
                }
                // What is typed into the inspector is not the game's.
                if (inspector_ && inspector_->wantsKeyboard()) break;
                if (const std::string k = keyName(e.key.keysym.sym); !k.empty()) {
                    if (heard().key) heard().key(k, true);
                    in.keyDown(k, InputSource::Keyboard);
                    // A tap of Space shorter than a frame still jumps.
                    if (k == "Space") {
                        if (heard().button) heard().button("Jump");
                        in.pressButton("Jump");
                    }
                }
                break;
            case SDL_KEYUP:
                // A key the game holds is let go whoever has the keyboard now.
                if (const std::string k = keyName(e.key.keysym.sym); !k.empty() && in.sourceHoldsKey(k, InputSource::Keyboard)) {
                    if (heard().key) heard().key(k, false);
                    in.keyUp(k, InputSource::Keyboard);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A press on the inspector's panels is the inspector's, and so is the rest of it.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !onInspector(e.button.x, e.button.y)) {
                    // Remembers whose press it is: the drag and the lift follow this flag and not
                    // the place, so a drag begun in the game carries on across a panel.
                    mouseInGame_ = true;
                    pointer(app, kMouseFinger, e.button.x, e.button.y, &Touches::down);
                }
                break;
            case SDL_MOUSEMOTION:
                if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID && mouseInGame_)
                    pointer(app, kMouseFinger, e.motion.x, e.motion.y, &Touches::move);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && mouseInGame_) {
                    mouseInGame_ = false;
                    pointerUp(app, kMouseFinger, e.button.x, e.button.y);
                }
                break;
            case SDL_FINGERDOWN:
                // A finger belongs to whichever side it came down on until it lifts. The set holds
                // the inspector's fingers, since several can be down at once.
                if (fingerOnInspector(e.tfinger)) fingersOnInspector_.insert(e.tfinger.fingerId);
                else finger(app, e.tfinger, e.type);
                break;
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                if (!fingersOnInspector_.count(e.tfinger.fingerId)) finger(app, e.tfinger, e.type);
                else if (e.type == SDL_FINGERUP) fingersOnInspector_.erase(e.tfinger.fingerId);
                break;
            default: break;
            }
        }
        // The person's arrows and WASD also drive the virtual joystick, on the keyboard's own channel
        // (a script's keys and axes are the script's).
        auto held = [&](const char* key) { return in.sourceHoldsKey(key, InputSource::Keyboard); };
        // Each side counts once however many of its keys are held: D with RightArrow gives 1, and
        // D with A gives 0.
        auto axis = [&](const char* plus, const char* plus2, const char* minus, const char* minus2) {
            return static_cast<float>((held(plus) || held(plus2)) - (held(minus) || held(minus2)));
        };
        // Set at every pump, so an axis goes back to 0 once its keys are up.
        in.setJoystickAxis("Horizontal", axis("RightArrow", "D", "LeftArrow", "A"), InputSource::Keyboard);
        in.setJoystickAxis("Vertical", axis("UpArrow", "W", "DownArrow", "S"), InputSource::Keyboard);
        in.setButton("Jump", held("Space"), InputSource::Keyboard);
        return true;
    }

    void present(App& app) override
    {
        SDL_GL_MakeCurrent(window_, context_);
        int w = 0, h = 0;
        // In pixels, which on a high-density display are more than the window's points.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        drawer_->draw(app, w, h, options_.draw);
        if (needInspector() && !inspector_ && !inspectorFailed_) {
            // Made the first time it is shown: a run that never opens it never starts ImGui.
            std::string error;
            inspector_ = std::make_unique<InspectorView>();
            if (!inspector_->init(window_, context_, error)) {
                inspector_.reset();
                // Remembered, so that a failed start is reported once and not tried again at each
                // frame.
                inspectorFailed_ = true;
                std::fprintf(stderr, "downtown: no inspector (%s)\n", error.c_str());
            }
        }
        // Once made, the view is called at every frame, also with the inspector closed. It was
        // made only because the pointer was set, and nothing here clears that pointer, so the
        // dereference holds.
        if (inspector_) inspector_->draw(app, *options_.draw.inspector, w, h);
        SDL_GL_SwapWindow(window_);
    }

private:
    const WindowOptions::Heard& heard() const { return options_.heard; }
    bool needInspector() const
    {
        const Inspector* i = options_.draw.inspector;
        // Reload problems bring the view up even if the inspector was never opened.
        return i && (i->open || !i->reloadProblems().empty());
    }
    // Takes window points, not pixels. Until the view exists nothing is covered, and each press is
    // the game's.
    bool onInspector(float x, float y) const { return inspector_ && inspector_->covers(x, y); }
    // A finger's place (shares of the window) in window points, as the inspector's panels have it.
    bool fingerOnInspector(const SDL_TouchFingerEvent& f) const
    {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        return onInspector(f.x * w, f.y * h);
    }

    // Window points to drawable pixels, origin bottom left.
    void toTarget(int x, int y, float& tx, float& ty, int& w, int& h) const
    {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // In a 1280x720 window with 2560x1440 pixels, the point (100, 50) becomes (200, 1340):
        // doubled, and y counted from the bottom.
        tx = static_cast<float>(x) * w / ww;
        ty = static_cast<float>(h) - static_cast<float>(y) * h / wh;
    }

    // `step` is a member function of Touches, down or move. Lifting needs handlers as well, so it
    // goes through pointerUp().
    template <class Step>
    void pointer(App& app, std::int64_t id, int x, int y, Step step)
    {
        float tx, ty;
        int w, h;
        toTarget(x, y, tx, ty, w, h);
        (touches_.*step)(app, id, tx, ty, w, h);
    }

    void pointerUp(App& app, std::int64_t id, int x, int y)
    {
        float tx, ty;
        int w, h;
        toTarget(x, y, tx, ty, w, h);
        release(app, id, tx, ty, w, h);
    }

    void release(App& app, std::int64_t id, float tx, float ty, int w, int h)
    {
        Touches::Handlers handlers;
        handlers.swipe = options_.onSwipe;
        // Captures this call's arguments by reference, so the handler is good only until up()
        // returns.
        handlers.tap = [&](float px, float py) { tap(app, px, py, w, h); };
        touches_.up(app, id, tx, ty, w, h, handlers);
    }

    // Finger places are shares of the window, top left first.
    void finger(App& app, const SDL_TouchFingerEvent& f, Uint32 type)
    {
        int w = 1, h = 1;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // The share is taken of the pixels directly, so no window points are needed: y = 0.25 on a
        // height of 1440 gives 1080 from the bottom.
        const float tx = f.x * w, ty = h - f.y * h;
        // Clearing the top bit keeps the id from being negative, so no finger can be mistaken for
        // kMouseFinger.
        const auto id = static_cast<std::int64_t>(f.fingerId & 0x7fffffffffffffffLL);
        if (type == SDL_FINGERDOWN) touches_.down(app, id, tx, ty, w, h);
        else if (type == SDL_FINGERMOTION) touches_.move(app, id, tx, ty, w, h);
        else release(app, id, tx, ty, w, h);
    }

    // A touch on the world: the collider under the pointer, seen from the main camera.
    void tap(App& app, float tx, float ty, int w, int h)
    {
        Camera* cam = app.mainCamera();
        // Without a camera there is no view to look through, and an empty target would mean
        // dividing by zero below.
        if (!cam || w <= 0 || h <= 0) return;
        const Transform& t = cam->gameObject().transform();
        const Vec3 eye = t.position();
        const Mat4 view = glm::lookAtLH(eye, eye + t.forward(), t.up());
        const Mat4 projection = glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), static_cast<float>(w) / h,
                                                      cam->nearClipPlane, cam->farClipPlane);
        const Mat4 inverse = glm::inverse(projection * view);
        // Pixels to the range -1 to 1: x = 320 on a width of 1280 gives -0.5. The same place at
        // depth -1 and at depth 1 is then taken back into the world, giving a point on the near
        // plane and one on the far plane.
        const float nx = tx / w * 2 - 1, ny = ty / h * 2 - 1;
        Vec4 nearPoint = inverse * Vec4(nx, ny, -1, 1), farPoint = inverse * Vec4(nx, ny, 1, 1);
        // The inverse of a perspective leaves w other than 1, so both points are divided by it.
        const Vec3 a = Vec3(nearPoint) / nearPoint.w, b = Vec3(farPoint) / farPoint.w;
        RaycastHit hit;
        // The ray runs from the near plane to the far plane and no further, so a collider outside
        // what the camera can show is not tapped.
        if (physics::raycast(app, a, b - a, glm::length(b - a), hit) && hit.gameObject) {
            if (heard().tap) heard().tap(*hit.gameObject);
            physics::tap(*hit.gameObject);
        }
    }

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool started_ = false;
    int rate_ = 60;
    std::unique_ptr<Drawer> drawer_;
    std::unique_ptr<InspectorView> inspector_;
    bool inspectorFailed_ = false;
    bool mouseInGame_ = false;   // the mouse went down on the game, so its drag and lift are the game's
    std::set<SDL_FingerID> fingersOnInspector_;
    Touches touches_;
};

} // namespace

std::unique_ptr<GameWindow> openWindow(const WindowOptions& options, std::string& error)
{
    auto w = std::make_unique<SdlWindow>(options);
    // On failure the window is destroyed here, and its destructor takes back the steps that open()
    // had finished.
    if (!w->open(error)) return nullptr;
    return w;
}

} // namespace dt
