#pragma once

#include "engine/Component.h"
#include "engine/Registry.h"

#include <string_view>

namespace dt {

class ChaseCamera;
class GameManager;

// The hovercraft's level rules: completes the level once it has slowed down at its destination,
// fails it in water or on a crash, with an explosion, camera shake and a vibration.
class HovercraftCollision : public Component {
public:
    static constexpr std::string_view kTypeName = "HovercraftCollision";
    static void describe(TypeBuilder<HovercraftCollision>& t);

    Ref<GameManager> gameManager;
    Ref<ChaseCamera> cam;
    Ref<GameObject> explosion;
    TemplateRef waterSplash;
    bool phatGai = false;

    void onTriggerStay(Collider& other) override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;

private:
    float speed() const;
    // The camera stops following and shakes.
    void shakeCamera();
};

} // namespace dt
