#pragma once

#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

// After `time` seconds: optionally completes the level, shows and hides the listed objects and
// deactivates itself.
class Disablenew : public Component {
public:
    static constexpr std::string_view kTypeName = "Disablenew";
    static void describe(TypeBuilder<Disablenew>& t);

    std::vector<Ref<GameObject>> EnableAfter;
    std::vector<Ref<GameObject>> DisableAfter;
    float time = 0;
    bool completecall = false;
    Ref<GameObject> characteranim;   // plays "wakeup" on its Animator at the start

    void start() override;
    Routine timeroff();
};

// Removes its own object `time` seconds after each enabling; optionally holds the object's camera
// off for the first 3 seconds.
class DisableMe : public Component {
public:
    static constexpr std::string_view kTypeName = "DisableMe";
    static void describe(TypeBuilder<DisableMe>& t);

    static constexpr float kCameraDelay = 3.0f;

    bool destroy = false;
    float time = 0;
    bool startdelay = false;

    void onEnable() override;
    void start() override;
    Routine Disable();
    Routine cameraopen();
};

} // namespace dt
