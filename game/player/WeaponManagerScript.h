#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

class LineRenderer;
class WeaponScript;
struct RaycastHit;

// A character's firearm handling, aimed along the current weapon's barrel. Every physics step a thin
// sphere cast classifies what the barrel points at: a target, a captive held at gunpoint, or
// nothing. Firing is two steps: FireButton fires the animation trigger, and the firing animation
// then calls Fire to shoot.
class WeaponManagerScript : public Component {
public:
    static constexpr std::string_view kTypeName = "WeaponManagerScript";
    static void describe(TypeBuilder<WeaponManagerScript>& t);

    static constexpr float kAimRadius = 0.1f;
    static constexpr float kAimRange = 100.0f;
    static constexpr float kAimLineOvershoot = 2.0f;   // the aim line ends this far beyond the surface
    static constexpr float kCaptiveHoldSeconds = 2.0f;  // a captive aimed at this long runs to safety

    std::vector<Ref<WeaponScript>> weapons;
    int currentWeapon = 0;
    Ref<LineRenderer> weaponAimLineRenderer;
    std::vector<std::string> captiveTags;
    std::vector<std::string> enemyTags;
    bool lookingAtCaptive = false;
    bool lookingAtEnemy = false;   // the aim rests on a target; an armed enemy fires only then
    Ref<GameObject> lastTarget;

    void start() override;
    void fixedUpdate() override;

    void FireButton();
    void Fire();
    Routine StillLookingAtCaptive(GameObject* hit);
    void LookingAtCaptiveAction(GameObject* hit);
    void SetAnimatorFireBoolFalse() {}

    // The weapon in use, or null when the list holds none at that index.
    WeaponScript* current() const;

private:
    void aimAtCaptive(GameObject& person);
    void releaseCaptive();
};

} // namespace dt
