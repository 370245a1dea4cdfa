#include "platform/PanelTween.h"

#include "engine/App.h"
#include "engine/GameObject.h"

#include <algorithm>

namespace dt {

void PanelTween::describe(TypeBuilder<PanelTween>& t)
{
    t.summary("The UI tween package's open/close animation: Toggle scales the panel to open (1) or closed (0) "
              "over duration seconds, on real time unless scaledTime is set.");
    t.field("duration", &PanelTween::duration);
    t.field("isOpen", &PanelTween::isOpen);
    t.field("scaledTime", &PanelTween::scaledTime);
    t.field("toggles", &PanelTween::toggles);
    t.op("Toggle", &PanelTween::Toggle);
}

void PanelTween::Toggle()
{
    isOpen = !isOpen;
    ++toggles;
}

void PanelTween::awake()
{
    // A panel that starts closed is not seen shrinking.
    progress_ = isOpen ? 1.0f : 0.0f;
    if (!isOpen) transform().localScale = Vec3(0.0f);
}

void PanelTween::update()
{
    const float target = isOpen ? 1.0f : 0.0f;
    if (progress_ == target) return;
    const float dt = scaledTime ? app().time().deltaTime() : app().time().unscaledDeltaTime();
    const float step = duration > 0 ? dt / duration : 1.0f;
    progress_ = isOpen ? std::min(1.0f, progress_ + step) : std::max(0.0f, progress_ - step);
    transform().localScale = Vec3(progress_);
}

} // namespace dt
