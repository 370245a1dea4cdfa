#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The follow-target utility: every frame puts its object at the target's position plus a fixed
// offset in world axes. Its rotation is left alone, so a map camera keeps looking down and a flat
// arrow keeps its own heading. Without a target it stays where it is.
class FollowTarget : public Component {
public:
    static constexpr std::string_view kTypeName = "FollowTarget";
    static void describe(TypeBuilder<FollowTarget>& t);

    Ref<GameObject> target;
    Vec3 offset{0.0f, 10.0f, 0.0f};

    // After the characters and cars have moved this frame.
    void lateUpdate() override;
};

} // namespace dt
