#pragma once

#include "engine/Component.h"

#include <string_view>
#include <vector>

namespace dt {

// Runs a timed sequence of targets on the camera's follow component at level start: wait time[i],
// then follow newTarget[i]. `smooth` picks the chase camera over the smooth-follow camera.
class ChangeCamTarget : public Component {
public:
    static constexpr std::string_view kTypeName = "ChangeCamTarget";
    static void describe(TypeBuilder<ChangeCamTarget>& t);

    std::vector<Ref<GameObject>> newTarget;
    std::vector<float> time;
    bool smooth = false;

    void start() override;
    Routine ChangeCam();
};

} // namespace dt
