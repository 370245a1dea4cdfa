/*
 * Moves one number, progress_, between 0 and 1 and multiplies the panel's open look by it, which
 * is either the object's scale or its Image's alpha. Toggling only changes which end is the goal;
 * the per-frame update does the moving and redraws until that end is reached. The open look is
 * read once on awake, before the first redraw overwrites it, and later redraws start from that
 * stored value. The delayed component keeps no animation state: its routine waits, then toggles a
 * panel.
 */
#include "platform/PanelTween.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "platform/UITween.h"

#include <cmath>

namespace dt {

void PanelTween::describe(TypeBuilder<PanelTween>& t)
{
    t.summary("The UI tween package's open/close animation: Toggle scales the panel to open (its scene scale) or "
              "closed (0) over duration seconds, on real time unless scaledTime is set; toggled halfway it turns "
              "back from where it is. With fade it fades the alpha of the Image on its object instead (0 closed, its "
              "scene alpha open), for a fade to and from black.");
    t.field("duration", &PanelTween::duration);
    t.field("isOpen", &PanelTween::isOpen);
    t.field("scaledTime", &PanelTween::scaledTime);
    t.field("fade", &PanelTween::fade);
    t.field("toggles", &PanelTween::toggles);
    t.property("openness", &PanelTween::openness);
    t.op("Toggle", &PanelTween::Toggle);
    t.validate([](const PanelTween& p) {
        std::vector<std::pair<std::string, std::string>> out;
        if (!std::isfinite(p.duration) || p.duration < 0) out.emplace_back("duration", "must be 0 or more seconds");
        return out;
    });
}

// progress_ is left alone, so turning back costs only the way already gone: at 0.4 of a 0.3 second
// opening, closing takes about 0.12 seconds.
void PanelTween::Toggle()
{
    isOpen = !isOpen;
    ++toggles;
}

void PanelTween::awake()
{
    // The scale the scene gives the panel is its open scale; a panel saved at scale 0 opens to 1.
    // A panel that starts closed is not seen shrinking.
    openScale_ = transform().localScale;
    if (openScale_ == Vec3(0.0f)) openScale_ = Vec3(1.0f);
    // Read before show() writes the alpha, else a fading panel that starts closed would take 0 as
    // its open alpha.
    if (const Image* image = gameObject().getComponent<Image>()) openAlpha_ = image->color.a;
    progress_ = isOpen ? 1.0 : 0.0;
    show();
}

void PanelTween::update()
{
    const double target = isOpen ? 1.0 : 0.0;
    // The exact comparison works because the last step assigns the target itself.
    if (progress_ == target) return;
    // One whole animation per duration; the last step lands on the end exactly, so a whole
    // animation takes exactly as many frames as a wait of its duration.
    const double dt = tweenDelta(app(), scaledTime);
    const double left = std::abs(target - progress_);
    // With a duration of 0.3 and steps of 0.1, progress goes 0, 1/3, 2/3; the third step finds 0.1
    // seconds left and lands on 1. A duration of 0 ends here too, before the division below.
    if (duration <= 0 || left * duration <= dt + Time::kTolerance) progress_ = target;
    else progress_ += (isOpen ? dt : -dt) / duration;
    show();
}

void PanelTween::show()
{
    if (!fade) {
        transform().localScale = openScale_ * static_cast<float>(progress_);
        return;
    }
    if (Image* image = gameObject().getComponent<Image>()) image->color.a = openAlpha_ * static_cast<float>(progress_);
}

void DelayedOpen::describe(TypeBuilder<DelayedOpen>& t)
{
    t.summary("The UI tween package's delayed-open component: its routine PlayTween waits delay seconds (real time "
              "unless scaledTime is set), then toggles the open/close animation of tween (default: the one on its "
              "own object). Runs once at its first frame when playOnStart is set.");
    t.field("delay", &DelayedOpen::delay);
    t.field("scaledTime", &DelayedOpen::scaledTime);
    t.field("playOnStart", &DelayedOpen::playOnStart);
    t.field("tween", &DelayedOpen::tween);
    t.routine("PlayTween", &DelayedOpen::PlayTween);
    t.validate([](const DelayedOpen& d) {
        std::vector<std::pair<std::string, std::string>> out;
        if (!std::isfinite(d.delay) || d.delay < 0) out.emplace_back("delay", "must be 0 or more seconds");
        return out;
    });
}

void DelayedOpen::start()
{
    if (playOnStart) startRoutine("PlayTween");
}

Routine DelayedOpen::PlayTween()
{
    if (scaledTime) co_await seconds(delay);
    else co_await realSeconds(delay);
    // Looked up after the wait, so it is the panel that tween names by then.
    PanelTween* target = tween.get();
    if (!target) target = gameObject().getComponent<PanelTween>();
    if (target) target->Toggle();
}

} // namespace dt
