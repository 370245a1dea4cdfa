#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace dt {

class App;
class Button;
class GameObject;
class Joystick;
class Slider;

// The fingers on a touch screen (and the mouse, as one more finger), each followed on its own from
// down to up, so that one thumb holds the stick while the other presses a button. A finger that
// comes down on the stick drives it until it lifts; one on a slider slides it; one on a button presses it and clicks it when
// it lifts over it again; one elsewhere is a swipe when it moved far enough, else a touch on the
// world. Points are target pixels, origin bottom left, on a target of the given size.
class Touches {
public:
    struct Handlers {
        std::function<void(const std::string& direction)> swipe;
        std::function<void(float x, float y)> tap;
    };
    static constexpr float kSwipePixels = 60.0f;   // a drag shorter than this is a touch

    void down(App& app, std::int64_t finger, float x, float y, int width, int height);
    void move(App& app, std::int64_t finger, float x, float y, int width, int height);
    void up(App& app, std::int64_t finger, float x, float y, int width, int height, const Handlers& handlers);
    std::size_t fingers() const { return fingers_.size(); }

    // Told of each "press", "release", "click" and "slide" just before the game takes it, with the
    // widget's object (a recording of the run hears them).
    std::function<void(const char* what, GameObject& widget)> heard;

private:
    struct Finger {
        float downX = 0, downY = 0;
        Ref<Button> button;
        Ref<Joystick> stick;
        Ref<Slider> slider;
        float left = 0, width = 0;        // the slider's track on the target
        float centreX = 0, centreY = 0;   // the stick's centre on the target
    };
    void drive(App& app, Finger& f, float x, float y, int width, int height);

    std::map<std::int64_t, Finger> fingers_;
};

} // namespace dt
