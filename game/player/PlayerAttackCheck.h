#pragma once

#include "engine/Component.h"
#include "engine/Registry.h"
#include "game/core/Damage.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class PlayerScript;

// The trigger volume on one of the player's striking limbs. A contact lands a blow only while the
// player's flag for this limb is on; the animations switch it on for the live part of the strike.
// The flag is not cleared by a landed blow: the targets' own 0.4 s gates stop repeats.
class PlayerAttackCheck : public Component {
public:
    static constexpr std::string_view kTypeName = "PlayerAttackCheck";
    static void describe(TypeBuilder<PlayerAttackCheck>& t);

    enum class HittingObject { rightHand = 0, leftHand = 1, rightFoot = 2, leftFoot = 3 };

    HittingObject hittingObject = HittingObject::rightHand;
    Ref<PlayerScript> ps;
    std::vector<std::string> targetTags;
    int damage = damage::kMelee;

    void onTriggerEnter(Collider& other) override;
    // Deals this limb's damage to whatever the touched collider's object is: an enemy, a
    // pedestrian, a simple pedestrian or a hittable car, tested in that order.
    void ApplyDamage(Collider& other);

    // The flag of ps that arms this limb; false without ps or for a value that names no limb.
    bool limbHitting() const;
};

inline constexpr std::array<EnumName<PlayerAttackCheck::HittingObject>, 4> enumNames(PlayerAttackCheck::HittingObject)
{
    using H = PlayerAttackCheck::HittingObject;
    return {{{H::rightHand, "rightHand"}, {H::leftHand, "leftHand"}, {H::rightFoot, "rightFoot"}, {H::leftFoot, "leftFoot"}}};
}

} // namespace dt
