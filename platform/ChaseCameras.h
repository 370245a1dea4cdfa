#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The space-scene package's chase camera: while enabled it closes in on a place behind and above
// its target, along the target's own axes, and looks at the target. It jumps to that place when
// enabled or given another target, so a switch is a cut rather than a sweep through the target. A
// KeepInView on the same object keeps walls out of the line of sight.
class ChaseCamera : public Component {
public:
    static constexpr std::string_view kTypeName = "ChaseCamera";
    static void describe(TypeBuilder<ChaseCamera>& t);

    Ref<GameObject> target;
    float distance = 8.0f;
    float height = 3.0f;
    float followSpeed = 5.0f;   // share of the gap closed per second; 0 or less: at once

    void onEnable() override;
    void lateUpdate() override;

private:
    Ref<GameObject> followed_;
    bool snap_ = true;
    Vec3 free_{0.0f};    // its own place before a KeepInView pulled it in
    Vec3 shown_{0.0f};
    bool placed_ = false;
};

// The standard utility package's smooth-follow camera: while enabled it stays `distance` behind its
// target on the ground plane and `height` above it, easing its height and heading towards the
// target's, and looks at the target.
class SmoothFollow : public Component {
public:
    static constexpr std::string_view kTypeName = "SmoothFollow";
    static void describe(TypeBuilder<SmoothFollow>& t);

    Ref<GameObject> target;
    float distance = 10.0f;
    float height = 5.0f;
    float rotationDamping = 3.0f;
    float heightDamping = 2.0f;

    void lateUpdate() override;
};

} // namespace dt
