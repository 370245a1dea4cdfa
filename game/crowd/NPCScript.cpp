/*
 * Drives a captive through calls from other scripts and two physics callbacks. start caches the
 * sibling components and picks the first pose, aiming switches the cowering pose on and off, and
 * RunToSafePoint sends the captive away, untargetable until it enters a safe point. Car collisions
 * join other hits in GetHit, which lowers the health held by HealthManager and, at 0 or below,
 * runs firstDeath once and then shuts down movement and collision. Steps whose component is
 * missing are skipped.
 */
#include "game/crowd/NPCScript.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/Damage.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/crowd/Crowd.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "game/player/HealthManager.h"

#include <cmath>

namespace dt {

void NPCScript::describe(TypeBuilder<NPCScript>& t)
{
    t.summary("A captive: panic pose (or the animplay state) at its first frame, PanicAfraid under aim, flight at "
              "speed 1 to a safe point that differs from the last one, GetHit with blood, sound, a first-death "
              "block of count conditions and the arrow advance, death that may fail the level, and the run-over "
              "by a \"PlayerCar\" faster than 2.");
    t.field("gameManager", &NPCScript::gameManager);
    t.field("canBeTargeted", &NPCScript::canBeTargeted);
    t.field("isTargeted", &NPCScript::isTargeted);
    t.field("safePoints", &NPCScript::safePoints);
    t.field("currentSafePoint", &NPCScript::currentSafePoint);
    t.field("animator", &NPCScript::animator);
    t.field("nma", &NPCScript::nma);
    t.field("hm", &NPCScript::hm);
    t.field("aicc", &NPCScript::aicc);
    t.field("IsTaser_Dead", &NPCScript::IsTaser_Dead);
    t.field("bloodParticle", &NPCScript::bloodParticle);
    t.field("isDead", &NPCScript::isDead);
    t.field("instantiateObject", &NPCScript::instantiateObject);
    t.field("instantiateAfter", &NPCScript::instantiateAfter);
    t.field("numberOfEnemies1", &NPCScript::numberOfEnemies1);
    t.field("enableObject", &NPCScript::enableObject);
    t.field("enableAfter", &NPCScript::enableAfter);
    t.field("numberOfEnemies2", &NPCScript::numberOfEnemies2);
    t.field("updateArrow", &NPCScript::updateArrow);
    t.field("updateAfter", &NPCScript::updateAfter);
    t.field("numberOfEnemies3", &NPCScript::numberOfEnemies3);
    t.field("canBeHit", &NPCScript::canBeHit);
    t.field("getHitAudio", &NPCScript::getHitAudio);
    t.field("isfailed", &NPCScript::isfailed);
    t.field("failed_text", &NPCScript::failed_text);
    t.field("animplay", &NPCScript::animplay);
    t.field("AnimBool", &NPCScript::AnimBool);
    t.op("StartPanicAfraid", &NPCScript::StartPanicAfraid);
    t.op("StopPanicAfraid", &NPCScript::StopPanicAfraid);
    t.op("OutOfAim", &NPCScript::OutOfAim);
    t.op("RunToSafePoint", &NPCScript::RunToSafePoint);
    t.op("SetCanBeHit", &NPCScript::SetCanBeHit);
    t.op("GetHit", &NPCScript::GetHit);
    // SetCanBeHit starts this routine by name, so the string must stay equal to
    // routines::kCanBeHit.
    t.routine("CanBeHit", &NPCScript::CanBeHit);
}

// Overwrites the four component references with what sits on this object, so values set for them
// beforehand do not survive. A non-empty animplay replaces the standing panic pose, and AnimBool
// then stays set until the first hit clears it.
void NPCScript::start()
{
    animator = gameObject().getComponent<Animator>();
    nma = gameObject().getComponent<NavAgent>();
    aicc = gameObject().getComponent<NavFollower>();
    hm = gameObject().getComponent<HealthManager>();
    Animator* a = animator.get();
    if (!animplay.empty()) {
        if (a) {
            if (!AnimBool.empty()) a->setBool(AnimBool, true);
            a->play(animplay);
        }
        app().log("if" + gameObject().name());
    } else {
        app().log("else" + gameObject().name());
        if (a) a->setBool(anim::kPanicStand, true);
    }
}

void NPCScript::StartPanicAfraid()
{
    isTargeted = true;
    if (Animator* a = animator.get()) a->setBool(anim::kPanicAfraid, true);
}

void NPCScript::StopPanicAfraid()
{
    isTargeted = false;
    if (Animator* a = animator.get()) a->setBool(anim::kPanicAfraid, false);
}

void NPCScript::OutOfAim() { StopPanicAfraid(); }

// Clears the targetable flag and both panic poses before looking at the list, so this happens even
// with no safe points. In that case no target or speed is set.
void NPCScript::RunToSafePoint()
{
    canBeTargeted = false;
    Animator* a = animator.get();
    if (a) a->setBool(anim::kPanicStand, false);
    StopPanicAfraid();
    if (safePoints.empty()) return;
    int pick = 0;
    const int count = static_cast<int>(safePoints.size());
    // The redraw loop needs at least two points, as with one it could repeat forever. With 3
    // points and currentSafePoint 1, a draw of 1 is repeated while 0 or 2 is taken. The starting
    // value -1 matches no index, so the first flight may go to any point. A single point is used
    // as index 0 and leaves currentSafePoint unchanged.
    if (count > 1) {
        // Never the same refuge twice in a row.
        do pick = app().random().range(0, count);
        while (pick == currentSafePoint);
        currentSafePoint = pick;
    }
    if (a) {
        a->setBool(anim::kPanicStand, false);
        a->setBool(anim::kPanicAfraid, false);
    }
    if (NavFollower* f = aicc.get()) f->SetTarget(safePoints[static_cast<std::size_t>(pick)].get());
    if (NavAgent* agent = nma.get()) agent->speed = kFleeSpeed;
}

// Ends the flight state: entering any trigger tagged "SafePoint" counts, not just the chosen one,
// and makes the captive targetable again.
void NPCScript::onTriggerEnter(Collider& other)
{
    app().log("han");
    if (!other.gameObject().compareTag(tags::kSafePoint)) return;
    app().log("bhai");
    canBeTargeted = true;
    if (Animator* a = animator.get()) a->setBool(anim::kPanicStand, true);
}

void NPCScript::onCollisionEnter(const Collision& c)
{
    if (!crowd::isRunOverBy(c, kRunOverSpeed)) return;
    GetHit(damage::kCar);
}

// Closes the melee gate and lets CanBeHit reopen it after 0.4 s. GetHit does not read the flag, so
// a caller that wants the gate must test canBeHit itself.
void NPCScript::SetCanBeHit()
{
    canBeHit = false;
    startRoutine(routines::kCanBeHit);
}

Routine NPCScript::CanBeHit()
{
    co_await seconds(kMeleeGateSeconds);
    canBeHit = true;
}

// Both counting modes compare for equality with the count at the moment of death: with a count of
// 3, a death at 3 defeated enemies holds, one at 2 or 4 does not. Without a game manager only
// ThisEnemyKilled can hold.
bool NPCScript::holds(EnableAfter mode, int count) const
{
    const GameManager* gm = gameManager.get();
    switch (mode) {
    case EnableAfter::ThisEnemyKilled: return true;
    case EnableAfter::AllEnemiesKilled: return gm && gm->enemiesDefeated == gm->levelEnemies;
    case EnableAfter::NumberOfEnemies: return gm && gm->enemiesDefeated == count;
    }
    return false;   // a number that names no mode never holds
}

// GetHit guards this with isDead, so the conditions are tested once, at the first death, and an
// entry that fails then is not tried again here.
void NPCScript::firstDeath()
{
    isDead = true;
    gameObject().setTag(std::string(tags::kUntagged));
    // Each entry needs its own condition; an entry without one (or without a count where one is
    // read) does nothing rather than reading past a shorter list.
    for (std::size_t i = 0; i < instantiateObject.size() && i < instantiateAfter.size(); ++i) {
        const EnableAfter mode = instantiateAfter[i];
        // Only NumberOfEnemies needs a count at the same index. The 0 passed below for a short
        // list therefore reaches only modes that ignore it.
        if (mode == EnableAfter::NumberOfEnemies && i >= numberOfEnemies1.size()) continue;
        if (!holds(mode, i < numberOfEnemies1.size() ? numberOfEnemies1[i] : 0)) continue;
        GameObject* o = instantiateObject[i].get();
        if (!o) continue;
        // No copy is made: the listed object itself is moved and activated. Both positions are
        // local, so it ends up one unit above the captive when the two share a parent space.
        o->transform().localPosition = transform().localPosition + Vec3(0, 1, 0);
        o->setActive(true);
    }
    for (std::size_t i = 0; i < enableObject.size() && i < enableAfter.size(); ++i) {
        const EnableAfter mode = enableAfter[i];
        if (mode == EnableAfter::NumberOfEnemies && i >= numberOfEnemies2.size()) continue;
        if (!holds(mode, i < numberOfEnemies2.size() ? numberOfEnemies2[i] : 0)) continue;
        if (GameObject* o = enableObject[i].get()) o->setActive(true);
    }
    if (updateArrow && holds(updateAfter, numberOfEnemies3))
        if (GameManager* gm = gameManager.get()) crowd::advanceArrows(*gm);
}

// The flinch trigger fires before the health lookup, so a captive without a HealthManager still
// reacts but takes no damage and cannot die here.
void NPCScript::GetHit(int damage)
{
    Animator* a = animator.get();
    if (a) {
        a->setTrigger(anim::kGetHit);
        if (!AnimBool.empty()) a->setBool(AnimBool, false);
    }
    HealthManager* health = hm.get();
    if (!health) return;
    // Blood, damage and sound need health above 0 beforehand. Health is not clamped: 100 minus a
    // car's 1000 leaves -900, which the test below treats like 0.
    if (health->health > 0) {
        crowd::spawnBlood(gameObject(), bloodParticle);
        health->health -= damage;
        crowd::playHitSound(gameObject(), getHitAudio);
    }
    if (health->health > 0) return;
    // Only this block is limited to the first death. Another call at 0 or below repeats the
    // shutdown and the level request, which is harmless to the ending as only a level's first
    // request takes effect.
    if (!isDead) firstDeath();
    if (a) a->setBool(IsTaser_Dead ? anim::kDeadTease : anim::kDead, true);
    if (NavFollower* f = aicc.get()) f->setEnabled(false);
    if (NavAgent* agent = nma.get()) agent->speed = 0;
    if (auto* capsule = gameObject().getComponent<CapsuleCollider>()) capsule->setEnabled(false);
    setEnabled(false);
    if (isfailed) {
        // The manager is looked up afresh instead of taken from gameManager, so failing the level
        // does not depend on that field. The text appears at once, while the ending waits 2 s.
        requestLevelEnd(findGameManager(app()), routines::kLevelFailed, levelend::kDelayNpcScriptDied,
                        levelend::Requester::PedestrianDied);
        if (GameObject* text = failed_text.get()) text->setActive(true);
    }
}

} // namespace dt
