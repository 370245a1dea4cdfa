// Two fingers on a real window at once, pushed into its event queue as the touch screen would
// send them (a virtual display has no touch device): one thumb drags the stick while the other
// presses and lifts the punch button. Exits 0 when the game saw both, 1 with the reason if not.
#include "app/ComponentList.h"
#include "app/RenderModule.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/UiLayout.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <iostream>
#include <string>

namespace {

using namespace dt;

// Prints the reason to stderr and hands back 1, so main can end with `return fail(...)` at the
// first step that goes wrong.
int fail(const std::string& why)
{
    std::cerr << "window_touches: " << why << '\n';
    return 1;
}

// Takes a point in drawable pixels with y counted from the bottom, as the layout gives it, and
// queues it as SDL's 0 to 1 fractions. On a 720 pixel high window, y = 180 becomes 1 - 180/720 =
// 0.75. The finger id is what keeps the two thumbs apart.
void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y, int w, int h)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x / w;
    e.tfinger.y = 1.0f - y / h;   // SDL's fingers run top down
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return fail("usage: window_touches SOURCE_FOLDER");
    App app(makeRegistry(), AppOptions{});
    installEngineSystems(app);
    SceneLoadResult r = loadSceneFile(app, std::string(argv[1]) + "/scenes/level1.json", 1);
    if (!r.scene) return fail("level 1 does not load");
    app.setScene(std::move(r.scene));
    app.findById("startPanel")->setActive(false);
    app.findById("hud")->setActive(true);
    app.runFrames(1);

    std::string error;
    const RenderApi* api = renderModule(error);
    WindowOptions options;
    // With no render module the window stays null as well, so the one check below covers both
    // failures and prints whichever error was set.
    std::unique_ptr<GameWindow> window = api ? api->openWindow(options, error) : nullptr;
    if (!window) return fail(error);
    window->pump(app);
    window->present(app);
    int w = 0, h = 0;
    // The size in pixels, which can differ from the window's size on a high-density display.
    // Layout and finger positions must use the same w and h, or the touches miss their widgets.
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    if (w <= 0 || h <= 0) return fail("the window has no size");

    Vec2 stick{}, punch{};
    for (const UiItem& it : layoutUi(app, w, h)) {
        const Vec2 centre{it.rect.x + it.rect.w / 2, it.rect.y + it.rect.h / 2};
        if (it.object && it.object->id() == "stick") stick = centre;
        if (it.object && it.object->id() == "punchButton") punch = centre;
    }
    // Pixels for each canvas unit: the drag below is 80 units long at whatever size the window
    // got, and the test expects it to read as 0.8.
    const float scale = CanvasScaler::of(app).scale(w, h);
    Animator& player = *app.findById("player")->getComponent<Animator>();
    // Cleared first, so that finding it set later can only come from what happens after this
    // point.
    player.setBool("Attack1", false);

    // Both presses and the drag are queued before a single pump, so the second finger lands while
    // the first is still down.
    pushFinger(SDL_FINGERDOWN, 1, stick.x, stick.y, w, h);
    pushFinger(SDL_FINGERDOWN, 2, punch.x, punch.y, w, h);
    pushFinger(SDL_FINGERMOTION, 1, stick.x, stick.y + 80 * scale, w, h);
    window->pump(app);
    const float vertical = app.input().joystickAxis("Vertical");
    if (std::abs(vertical - 0.8f) > 0.02f) return fail("the stick gave Vertical " + std::to_string(vertical) + ", not 0.8");

    // Only finger 2 lifts. Finger 1 sends nothing new, so the stick has to hold its 0.8 from the
    // earlier drag.
    pushFinger(SDL_FINGERUP, 2, punch.x, punch.y, w, h);
    window->pump(app);
    if (!player.getBool("Attack1")) return fail("the punch button's lift did not punch");
    if (std::abs(app.input().joystickAxis("Vertical") - 0.8f) > 0.02f) return fail("lifting the other thumb let go of the stick");

    pushFinger(SDL_FINGERUP, 1, stick.x, stick.y + 80 * scale, w, h);
    window->pump(app);
    if (app.input().joystickAxis("Vertical") != 0) return fail("the stick kept its axis after the thumb lifted");
    std::cout << "window_touches: stick and punch at once\n";
    return 0;
}
