#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The overhead minimap camera. `MiniMapTarget` is what it follows: the player on foot, the car
// while driving. After every frame it stands over the target at its own height and turns with the
// target's heading.
class miniCameraScript : public Component {
public:
    static constexpr std::string_view kTypeName = "miniCameraScript";
    static void describe(TypeBuilder<miniCameraScript>& t);

    Ref<GameObject> MiniMapTarget;

    void lateUpdate() override;
};

} // namespace dt
