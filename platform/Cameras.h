#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The vehicle package's car camera: while enabled it sits behind and above its target and looks
// at it.
class CarCamera : public Component {
public:
    static constexpr std::string_view kTypeName = "CarCamera";
    static void describe(TypeBuilder<CarCamera>& t);

    Ref<GameObject> target;
    float distance = 6.0f;
    float height = 2.5f;

    void lateUpdate() override;
};

// The on-foot follow camera: while enabled it keeps its offset from its target, looking at it.
class FollowCamera : public Component {
public:
    static constexpr std::string_view kTypeName = "FollowCamera";
    static void describe(TypeBuilder<FollowCamera>& t);

    Ref<GameObject> target;
    Vec3 offset{0.0f, 2.0f, -4.0f};

    void lateUpdate() override;
};

} // namespace dt
