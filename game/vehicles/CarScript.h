#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"

#include <string_view>

namespace dt {

class GameManager;

// The contact rules of a car the player can drive: it runs pedestrians and enemies over, fails the
// level in water and completes it when it comes to rest on the target.
class CarScript : public Component {
public:
    static constexpr std::string_view kTypeName = "CarScript";
    static void describe(TypeBuilder<CarScript>& t);

    // Strictly faster than this runs people over.
    static constexpr float kRunOverSpeed = 2.0f;
    // Linear drag of the car for a while after it sent an enemy flying.
    static constexpr float kRagdollHitDrag = 2.0f;
    static constexpr float kDragOffDelay = 3.0f;

    Ref<GameManager> gameManager;
    TemplateRef waterSplash;
    bool phatGai = false;

    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;

    Routine dragoff();

    // The magnitude of the car body's velocity.
    float speed() const;

private:
    void hitEnemy(GameObject& enemy);
    void intoWater();
};

} // namespace dt
