#pragma once

#include "engine/Component.h"
#include "game/core/Damage.h"
#include "game/core/Tags.h"

#include <string>
#include <string_view>

namespace dt {

class EnemyAI;

// The trigger volume on an enemy's punching forearm. A contact with an accepted tag deals the
// punch to the touched character's PlayerScript while the enemy's punch is live, and spends it,
// so one swing hurts once. Only the bone named "mixamorig:RightForeArm" deals damage.
class HitCheck : public Component {
public:
    static constexpr std::string_view kTypeName = "HitCheck";
    static void describe(TypeBuilder<HitCheck>& t);

    Ref<EnemyAI> eai;
    std::string HitObjectTag{tags::kEnemy};
    std::string HitObjectTag2{tags::kOtherPlayer};
    std::string HitObjectTag3{tags::kNpc};
    int damage = damage::kMelee;

    void onTriggerEnter(Collider& other) override;
};

} // namespace dt
