/*
 * Gives a thrown item its delayed solidity and its effect on whatever it strikes. start launches
 * the TurnColliderOn routine, which clears the trigger flag of one collider after a short wait,
 * and onCollisionEnter then picks the victim's script by tag.
 */
#include "game/player/ThrowingItemScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Tags.h"
#include "game/crowd/NPCScript.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"

#include <string>

namespace dt {

namespace {
constexpr std::string_view kTurnColliderOn = "TurnColliderOn";
}

void ThrowingItemScript::describe(TypeBuilder<ThrowingItemScript>& t)
{
    t.summary("A thrown item: its sphere (else box) collider turns solid 0.05 s after its first frame; each "
              "collision then hits an \"Enemy\" or \"NPC\" for healthdec, kills a \"Pedestrian\" outright, and "
              "destroys the item when destroyOnImpact, whatever it hit.");
    t.field("destroyOnImpact", &ThrowingItemScript::destroyOnImpact);
    t.field("healthdec", &ThrowingItemScript::healthdec);
    t.routine(std::string(kTurnColliderOn), &ThrowingItemScript::TurnColliderOn);
}

void ThrowingItemScript::start() { startRoutine(kTurnColliderOn); }

// Waits first, then looks the collider up, so no component pointer is held across the wait.
Routine ThrowingItemScript::TurnColliderOn()
{
    co_await seconds(kSolidAfter);
    // Only one collider turns solid, the sphere first.
    if (auto* sphere = gameObject().getComponent<SphereCollider>()) sphere->isTrigger = false;
    else if (auto* box = gameObject().getComponent<BoxCollider>()) box->isTrigger = false;
}

// The branches exclude each other, so a tag changed by GetHit isn't tested again for the same
// contact. An item that isn't destroyed on impact deals its damage again at each new collision.
void ThrowingItemScript::onCollisionEnter(const Collision& collision)
{
    if (GameObject* other = collision.gameObject) {
        if (other->compareTag(tags::kEnemy)) {
            if (auto* enemy = other->getComponent<EnemyAI>()) enemy->GetHit(healthdec);
        } else if (other->compareTag(tags::kNpc)) {
            if (auto* npc = other->getComponent<NPCScript>()) npc->GetHit(healthdec);
        } else if (other->compareTag(tags::kPedestrian)) {
            if (auto* pedestrian = other->getComponent<NPCScript2>()) pedestrian->OnDeath();
        }
    }
    // Comes after the hit is delivered and outside the null test, so a collision that names no
    // object also uses up the item.
    if (destroyOnImpact) app().destroy(&gameObject());
}

} // namespace dt
