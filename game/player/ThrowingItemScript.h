#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// An item the player throws. Its collider starts as a trigger volume so that it leaves the
// thrower's hand without a contact, and turns solid shortly after; then it hurts the enemies and
// pedestrians it hits.
class ThrowingItemScript : public Component {
public:
    static constexpr std::string_view kTypeName = "ThrowingItemScript";
    static void describe(TypeBuilder<ThrowingItemScript>& t);

    static constexpr float kSolidAfter = 0.05f;   // seconds of scaled time

    bool destroyOnImpact = false;
    int healthdec = 20;

    void start() override;
    Routine TurnColliderOn();
    void onCollisionEnter(const Collision& collision) override;
};

} // namespace dt
