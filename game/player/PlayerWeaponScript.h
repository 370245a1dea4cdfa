#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

struct RaycastHit;

// The player's camera-aimed gun: each Fire casts one ray along the centre of the main camera's
// view. A rifle or pistol fires on every call; the stun gun reloads for 2 s after each shot and
// leaves its dart in the body it hits.
class PlayerWeaponScript : public Component {
public:
    static constexpr std::string_view kTypeName = "PlayerWeaponScript";
    static void describe(TypeBuilder<PlayerWeaponScript>& t);

    enum class WeaponType { Rifle = 0, Pistol = 1, StunGun = 2 };

    static constexpr float kReloadSeconds = 2.0f;
    static constexpr float kMarkLift = 0.025f;   // marks sit this far off the surface, along its normal
    static constexpr std::string_view kFireStart = "firestart";

    WeaponType weaponType = WeaponType::Rifle;
    std::vector<std::string> enemyTags;
    int damage = 0;
    ClipRef fireSound;
    Ref<GameObject> muzzleFlash;
    TemplateRef hitMark;
    TemplateRef hitMark_Gun;
    bool canfire = true;
    Ref<GameObject> slider_stunt;
    float limit = 0;

    void Fire();
    void fire_all();
    Routine firestart();

private:
    bool hitLivingTarget(const RaycastHit& hit);
    void setIndicatorShown(bool on);
};

inline constexpr std::array<EnumName<PlayerWeaponScript::WeaponType>, 3> enumNames(PlayerWeaponScript::WeaponType)
{
    using W = PlayerWeaponScript::WeaponType;
    return {{{W::Rifle, "Rifle"}, {W::Pistol, "Pistol"}, {W::StunGun, "StunGun"}}};
}

// The rotation that turns the up axis onto `normal` by the shortest way.
Quat rotationFromUpTo(const Vec3& normal);

} // namespace dt
