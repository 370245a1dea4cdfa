/*
 * Lands an enemy's punch on a character. The contact is narrowed down in steps: the touched
 * object's tag, this object's own name, the enemy's live flag, then a PlayerScript on the touched
 * object. The enemy's hitting flag is the shared state: it admits a blow here and is cleared here,
 * so it must be raised again elsewhere before another blow can land.
 */
#include "game/player/HitCheck.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Names.h"
#include "game/enemies/EnemyAI.h"
#include "game/player/PlayerScript.h"

namespace dt {

void HitCheck::describe(TypeBuilder<HitCheck>& t)
{
    t.summary("An enemy forearm's trigger volume: a contact with an object tagged HitObjectTag, HitObjectTag2 or "
              "HitObjectTag3 deals damage to its PlayerScript while eai's punch is live (hitting), then clears "
              "hitting; only an object named \"mixamorig:RightForeArm\" deals damage.");
    t.field("eai", &HitCheck::eai);
    t.field("HitObjectTag", &HitCheck::HitObjectTag);
    t.field("HitObjectTag2", &HitCheck::HitObjectTag2);
    t.field("HitObjectTag3", &HitCheck::HitObjectTag3);
    t.field("damage", &HitCheck::damage);
}

void HitCheck::onTriggerEnter(Collider& other)
{
    GameObject& touched = other.gameObject();
    if (!touched.compareTag(HitObjectTag) && !touched.compareTag(HitObjectTag2) && !touched.compareTag(HitObjectTag3))
        return;
    app().log(touched.name() + " " + gameObject().name());
    EnemyAI* enemy = eai.get();
    if (gameObject().name() != names::kEnemyRightForeArm || !enemy) return;
    app().log("eai");
    if (!enemy->hitting) return;
    app().log("enemyhitting");
    // A touched object that is no playable character leaves the punch live for the next contact.
    PlayerScript* victim = touched.getComponent<PlayerScript>();
    if (!victim) return;
    victim->GetHit(damage);
    // Spent even when GetHit ignored the blow because the victim's canGetHit was off.
    enemy->hitting = false;
}

} // namespace dt
