#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

#include <string_view>

namespace dt {

// The UI tween package's open/close animation of a panel: Toggle scales the panel from closed (0)
// to open (its own scale in the scene) or back over `duration` seconds of real time, since panels
// open while the game is paused. Toggled halfway, it turns back from where it is, at the same pace.
// With `fade` it leaves the scale alone and fades the alpha of the Image on its object between 0
// and the alpha the scene gives it: a fade to and from black is a full-screen black image.
class PanelTween : public Component {
public:
    static constexpr std::string_view kTypeName = "PanelTween";
    static void describe(TypeBuilder<PanelTween>& t);

    float duration = 0.3f;
    bool isOpen = true;
    bool scaledTime = false;   // run on scaled time instead
    bool fade = false;         // fade the Image's alpha instead of scaling
    int toggles = 0;           // how often it was toggled

    void Toggle();
    // Seconds one whole opening or closing takes: what callers wait for a panel change.
    float animationDuration() const { return duration; }
    // 0 closed … 1 open.
    float openness() const { return static_cast<float>(progress_); }
    bool animating() const { return progress_ != (isOpen ? 1.0 : 0.0); }

    void awake() override;
    void update() override;

private:
    void show();

    double progress_ = 1;
    Vec3 openScale_{1.0f};
    float openAlpha_ = 1.0f;
};

// The UI tween package's delayed-open component: its routine "PlayTween" waits `delay` seconds
// (real time unless scaledTime is set) and then toggles the open/close animation of `tween`, or of
// the one on its own object when none is set. It runs once by itself at its first frame, so that
// panels open one after another when their screen appears, and again each time it is started.
class DelayedOpen : public Component {
public:
    static constexpr std::string_view kTypeName = "DelayedOpen";
    static void describe(TypeBuilder<DelayedOpen>& t);

    float delay = 0;
    bool scaledTime = false;
    bool playOnStart = true;
    Ref<PanelTween> tween;

    void start() override;
    Routine PlayTween();
};

} // namespace dt
