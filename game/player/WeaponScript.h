#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string_view>

namespace dt {

// One gun a weapon manager can hold: its damage per shot and its fire effects.
class WeaponScript : public Component {
public:
    static constexpr std::string_view kTypeName = "WeaponScript";
    static void describe(TypeBuilder<WeaponScript>& t);

    int damage = 0;
    ClipRef fireSound;
    Ref<GameObject> muzzleFlash;

    // The effects of one shot; the damage is the manager's business.
    void Fire();
};

// Sits on a muzzle-flash object: each time the object is shown it hides itself again `showFor`
// seconds (scaled time) later. Nothing that fires a gun ever hides the flash.
class MuzzleFlash : public Component {
public:
    static constexpr std::string_view kTypeName = "MuzzleFlash";
    static void describe(TypeBuilder<MuzzleFlash>& t);

    static constexpr float kDefaultShowFor = 0.05f;

    float showFor = kDefaultShowFor;

    void onEnable() override;
    void update() override;

private:
    double shownAt_ = 0;
};

// Plays `clip` once on the object's audio source and shows the flash, the two effects every gun
// shot has.
void playShotEffects(GameObject& soundSource, const ClipRef& clip, GameObject* flash);

} // namespace dt
