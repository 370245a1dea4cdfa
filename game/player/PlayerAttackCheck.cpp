/*
 * Decides whether a touch by one of the player's limbs is a blow, and delivers it. onTriggerEnter
 * filters by tag, then asks limbHitting whether the player's flag for this limb is on, and only
 * then calls ApplyDamage, which picks the target's kind by the component it carries. The flags
 * live in PlayerScript and are only read here.
 */
#include "game/player/PlayerAttackCheck.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/crowd/NPCScript.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"
#include "game/player/PlayerScript.h"
#include "game/vehicles/carhit.h"

#include <algorithm>

namespace dt {

void PlayerAttackCheck::describe(TypeBuilder<PlayerAttackCheck>& t)
{
    t.summary("A striking limb's trigger volume: a contact with an object tagged with one of targetTags lands damage "
              "while the flag of ps for hittingObject is on; enemies and pedestrians through their 0.4 s gate, "
              "simple pedestrians die at once, hittable cars take it on every contact.");
    t.field("hittingObject", &PlayerAttackCheck::hittingObject);
    t.field("ps", &PlayerAttackCheck::ps);
    t.field("targetTags", &PlayerAttackCheck::targetTags);
    t.field("damage", &PlayerAttackCheck::damage);
}

bool PlayerAttackCheck::limbHitting() const
{
    const PlayerScript* p = ps.get();
    if (!p) return false;
    switch (hittingObject) {
    case HittingObject::rightHand: return p->rightHandHitting;
    case HittingObject::leftHand: return p->leftHandHitting;
    case HittingObject::rightFoot: return p->rightFootHitting;
    case HittingObject::leftFoot: return p->leftFootHitting;
    }
    return false;   // a number from the scene that names no limb never strikes
}

void PlayerAttackCheck::onTriggerEnter(Collider& other)
{
    const GameObject& touched = other.gameObject();
    // An empty targetTags list matches nothing, so the limb then never strikes.
    if (std::find(targetTags.begin(), targetTags.end(), touched.tag()) == targetTags.end()) return;
    app().log(touched.name() + " " + gameObject().name());
    // Outside the live part of the blow the limb only brushed the target.
    if (!limbHitting()) return;
    ApplyDamage(other);
}

// Makes no tag or flag test of its own, so a direct caller must do that first. The first component
// found decides: an object with both EnemyAI and NPCScript is treated as an enemy only.
void PlayerAttackCheck::ApplyDamage(Collider& other)
{
    GameObject& target = other.gameObject();
    if (EnemyAI* enemy = target.getComponent<EnemyAI>()) {
        // While the gate is shut the contact is dropped entirely, with no damage and no log line.
        if (!enemy->canBeHit) return;
        enemy->SetCanBeHit();
        enemy->GetHit(damage);
        app().log("Player hit");
    } else if (NPCScript* npc = target.getComponent<NPCScript>()) {
        if (!npc->canBeHit) return;
        npc->SetCanBeHit();
        npc->GetHit(damage);
        app().log("Player hit");
    } else if (NPCScript2* simple = target.getComponent<NPCScript2>()) {
        // Neither a gate nor the damage value plays a part here.
        simple->OnDeath();
        app().log("Player hit");
    } else if (carhit* car = target.getComponent<carhit>()) {
        car->GetHit(damage);
        app().log("carhit");
    }
}

} // namespace dt
