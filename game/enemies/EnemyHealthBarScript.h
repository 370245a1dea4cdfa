#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string_view>

namespace dt {

class HealthManager;

// A bar over an enemy's head, a grandchild of the enemy: scaled along x to the health left and turned
// to the camera; gone the step after the enemy's health runs out.
class EnemyHealthBarScript : public Component {
public:
    static constexpr std::string_view kTypeName = "EnemyHealthBarScript";
    static void describe(TypeBuilder<EnemyHealthBarScript>& t);

    Ref<GameObject> mainCam;
    int maxHealth = 0;
    int health = 0;
    Ref<GameObject> myTransform;   // the bar's own object, whose transform is scaled
    Ref<HealthManager> hm;
    Vec3 guu{0.0f};

    void start() override;
    void fixedUpdate() override;
};

} // namespace dt
