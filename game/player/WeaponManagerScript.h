#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// A character's firearm handling. Firing is two steps: FireButton fires the animation trigger, and
// the firing animation then calls back to shoot.
class WeaponManagerScript : public Component {
public:
    static constexpr std::string_view kTypeName = "WeaponManagerScript";
    static void describe(TypeBuilder<WeaponManagerScript>& t);

    bool lookingAtEnemy = false;   // the aim rests on a target; an armed enemy fires only then

    void FireButton();
};

} // namespace dt
