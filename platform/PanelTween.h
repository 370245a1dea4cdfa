#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The UI tween package's open/close animation of a panel: Toggle scales the panel from closed (0)
// to open (1) or back over `duration` seconds of real time, since panels open while the game is
// paused.
class PanelTween : public Component {
public:
    static constexpr std::string_view kTypeName = "PanelTween";
    static void describe(TypeBuilder<PanelTween>& t);

    float duration = 0.3f;
    bool isOpen = true;
    bool scaledTime = false;   // run on scaled time instead
    int toggles = 0;           // how often it was toggled

    void Toggle();
    void awake() override;
    void update() override;

private:
    float progress_ = 1;   // 0 closed … 1 open
};

} // namespace dt
