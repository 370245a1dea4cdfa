#include "game/player/WeaponManagerScript.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "game/core/AnimParams.h"

namespace dt {

void WeaponManagerScript::describe(TypeBuilder<WeaponManagerScript>& t)
{
    t.summary("A character's firearm handling; FireButton fires the \"Fire\" trigger of the animator on its own "
              "object, whether the component is enabled or not.");
    t.field("lookingAtEnemy", &WeaponManagerScript::lookingAtEnemy);
    t.op("FireButton", &WeaponManagerScript::FireButton);
}

void WeaponManagerScript::FireButton()
{
    if (auto* anim = gameObject().getComponent<Animator>()) anim->setTrigger(anim::kFire);
}

} // namespace dt
