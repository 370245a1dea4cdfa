/*
 * Handles objects entering and leaving trigger volumes: each handler filters by tag, then changes
 * state on the visitor or on linked scene objects. The detection volume raises
 * EnemyAI::playerDetected, and the talk zone reads that flag to leave alerted enemies alone, so
 * the two cooperate without calling each other. The remaining volumes switch lists of objects on
 * or off. Links are resolved at the moment of contact and empty ones are skipped.
 */
#include "game/enemies/AwarenessTriggers.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/Names.h"
#include "game/core/Tags.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/RunCirclesNavMesh.h"

namespace dt {

namespace {

// The enemy on the object, if it is tagged as one and has not noticed the player yet.
EnemyAI* unawareEnemy(GameObject& o)
{
    // Null covers three cases: wrong tag, no EnemyAI, or already alerted. An enemy alerted while
    // inside a talk zone therefore gets null on leaving; its "Talking" is not left set, because
    // PlayerDetected and EnemyAI::GetHit clear it when they raise the flag.
    if (!o.compareTag(tags::kEnemy)) return nullptr;
    auto* ai = o.getComponent<EnemyAI>();
    return ai && !ai->playerDetected ? ai : nullptr;
}

} // namespace

void PlayerDetected::describe(TypeBuilder<PlayerDetected>& t)
{
    t.summary("A detection volume: when an object tagged \"Player\" or \"OtherPlayer\" enters, removes the slider_dec "
              "countdown from \"ChildSlider\"; unless the character is named \"PoliceDisguise\", alerts "
              "parentEnemyObject (waypoint walker off, \"Talking\" and \"StartingAction\" false, follower aimed at "
              "the character, playerDetected) and makes its own object inactive.");
    t.field("parentEnemyObject", &PlayerDetected::parentEnemyObject);
}

void PlayerDetected::onTriggerEnter(Collider& other)
{
    GameObject& who = other.gameObject();
    if (!who.compareTag(tags::kPlayer) && !who.compareTag(tags::kOtherPlayer)) return;
    // The countdown stops for good at the first playable contact, disguised or not.
    if (GameObject* slider = app().find(names::kChildSlider))
        if (Component* countdown = slider->getComponent(kCountdownSlider)) app().destroy(countdown);
    // Leaves before the volume is switched off, so a disguised visit does not use it up and a
    // later undisguised character is still noticed.
    if (who.name() == names::kPoliceDisguise) return;

    if (GameObject* enemy = parentEnemyObject.get()) {
        // The walker goes off before the follower gets its target, so the enemy does not keep to
        // its waypoints while it should chase.
        if (auto* walker = enemy->getComponent<RunCirclesNavMesh>()) walker->setEnabled(false);
        if (auto* a = enemy->getComponent<Animator>()) {
            a->setBool(anim::kTalking, false);
            a->setBool(anim::kStartingAction, false);
        }
        if (auto* follower = enemy->getComponent<NavFollower>()) follower->SetTarget(&who);
        // EnemyAI::fixedUpdate does nothing until this is true, so this line is what lets the
        // fighting begin.
        if (auto* ai = enemy->getComponent<EnemyAI>()) ai->playerDetected = true;
    }
    // Done even when no enemy is linked. An inactive volume gets no more contacts, so the alert is
    // given once unless something reactivates it.
    gameObject().setActive(false);
}

void enemytalk::describe(TypeBuilder<enemytalk>& t)
{
    t.summary("A talk zone: an unaware enemy (tag \"Enemy\", playerDetected false) that enters sets \"Talking\", "
              "turns to face lookatplayer's local position and logs \"detectedfalse\"; leaving clears \"Talking\". "
              "Alerted enemies are left alone.");
    t.field("lookatplayer", &enemytalk::lookatplayer);
}

void enemytalk::onTriggerEnter(Collider& other)
{
    GameObject& who = other.gameObject();
    // The visitor here is the enemy itself, not the player; lookatplayer only supplies the point
    // to face.
    if (!unawareEnemy(who)) return;
    if (auto* a = who.getComponent<Animator>()) a->setBool(anim::kTalking, true);
    if (GameObject* point = lookatplayer.get()) who.transform().lookAt(point->transform().localPosition);
    app().log("detectedfalse");
}

void enemytalk::onTriggerExit(Collider& other)
{
    GameObject& who = other.gameObject();
    if (!unawareEnemy(who)) return;
    if (auto* a = who.getComponent<Animator>()) a->setBool(anim::kTalking, false);
}

void enemytrigger::describe(TypeBuilder<enemytrigger>& t)
{
    t.summary("An activation volume: each time an object tagged \"Player\" enters, makes every object of enemyactive "
              "active.");
    t.field("enemyactive", &enemytrigger::enemyactive);
}

void enemytrigger::onTriggerEnter(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    // The volume stays in place, so a later entry brings back objects that were switched off in
    // the meantime.
    for (const Ref<GameObject>& o : enemyactive)
        if (GameObject* obj = o.get()) obj->setActive(true);
}

void EnemiesActive::describe(TypeBuilder<EnemiesActive>& t)
{
    t.summary("A one-shot activation volume: when an object tagged \"Player\" or \"PlayerCar\" enters, makes Active "
              "active (Enb), then DisableObject inactive (Dis), and destroys its own object.");
    t.field("Active", &EnemiesActive::Active);
    t.field("DisableObject", &EnemiesActive::DisableObject);
    t.op("Enb", &EnemiesActive::Enb);
    t.op("Dis", &EnemiesActive::Dis);
}

void EnemiesActive::onTriggerEnter(Collider& other)
{
    GameObject& who = other.gameObject();
    if (!who.compareTag(tags::kPlayer) && !who.compareTag(tags::kPlayerCar)) return;
    // The order matters for an object listed in both sets: it is shown first, then hidden, and
    // ends inactive.
    Enb();
    Dis();
    // Destroying the object is what makes the volume one-shot. Enb and Dis called on their own as
    // ops leave it in place.
    app().destroy(&gameObject());
}

void EnemiesActive::Enb()
{
    for (const Ref<GameObject>& o : Active)
        if (GameObject* obj = o.get()) obj->setActive(true);
}

void EnemiesActive::Dis()
{
    for (const Ref<GameObject>& o : DisableObject)
        if (GameObject* obj = o.get()) obj->setActive(false);
}

} // namespace dt
