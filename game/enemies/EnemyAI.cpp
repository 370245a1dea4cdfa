/*
 * Takes one enemy from waiting, through the fight, to its switch-off after death. start() caches
 * the sibling components, fixedUpdate() fights while playerDetected is set and the agent is within
 * stopping distance, and GetHit() lowers the health and passes to deathSequence() when none is
 * left. A death raises the game manager's count before the reaction lists run, because their
 * conditions read that count through tally(). Delayed steps are routines started by name, so each
 * name used must be registered in describe().
 */
#include "game/enemies/EnemyAI.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/CountConditions.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "game/player/HealthManager.h"
#include "game/player/HitCheck.h"
#include "game/player/WeaponManagerScript.h"
#include "platform/Ragdoll.h"

#include <string>
#include <utility>

namespace dt {

namespace {

using Problems = std::vector<std::pair<std::string, std::string>>;

// A mode list shorter than its object list, or a count missing for a mode-1 entry, would leave
// entries that can never fire: the scene is refused instead.
template <class Mode>
void checkParallel(Problems& out, std::size_t objects, const std::vector<Mode>& modes, const char* modesName,
                   const std::vector<int>& counts, const char* countsName, const char* objectsName)
{
    // A longer mode list passes, since only entries that have an object matter. Returning here
    // also keeps modes[i] in the loop below within range.
    if (modes.size() < objects) {
        out.emplace_back(modesName, "has " + std::to_string(modes.size()) + " entries for the " +
                                        std::to_string(objects) + " of " + objectsName);
        return;
    }
    // Counts are matched by index, not by how many entries need one: modes {0, 1} with counts {4}
    // is reported for entry 1, because the 4 belongs to entry 0. The first gap is enough to refuse
    // the scene.
    for (std::size_t i = 0; i < objects; ++i)
        if (static_cast<int>(modes[i]) == countmode::kCountReached && i >= counts.size()) {
            out.emplace_back(countsName, "has no count for entry " + std::to_string(i) + " of " + objectsName +
                                             ", whose mode is NumberOfEnemies");
            return;
        }
}

Problems validateEnemy(const EnemyAI& e)
{
    // Problems from all five lists are gathered before returning, so a designer sees them
    // together. The arrow needs no such check: its mode and count are single values.
    Problems out;
    checkParallel(out, e.instantiateObject.size(), e.instantiateAfter, "instantiateAfter", e.numberOfEnemies1,
                  "numberOfEnemies1", "instantiateObject");
    checkParallel(out, e.enableObject.size(), e.enableAfter, "enableAfter", e.numberOfEnemies2, "numberOfEnemies2",
                  "enableObject");
    checkParallel(out, e.disableobject.size(), e.disableAfter, "disableAfter", e.numberOfEnemies4, "numberOfEnemies4",
                  "disableobject");
    checkParallel(out, e.enableObject_Animation.size(), e.enableAfter_Animation, "enableAfter_Animation",
                  e.numberOfEnemies_Animations, "numberOfEnemies_Animations", "enableObject_Animation");
    checkParallel(out, e.FunctionName.size(), e.EnableFunction, "EnableFunction", e.numberOfEnemies_Function,
                  "numberOfEnemies_Function", "FunctionName");
    // The negated comparison also refuses NaN, which a plain reHitTime < 0 would let through.
    if (!(e.reHitTime >= 0)) out.emplace_back("reHitTime", "must be 0 or more");
    return out;
}

// The first object named `name` in the subtree of `root`, the root included, active or not.
GameObject* findInSubtree(GameObject& root, std::string_view name)
{
    // The search goes depth first, so a match deep under the first child wins over a shallower one
    // under the second.
    if (root.name() == name) return &root;
    for (GameObject* child : root.transform().children())
        if (GameObject* found = findInSubtree(*child, name)) return found;
    return nullptr;
}

} // namespace

void EnemyAI::describe(TypeBuilder<EnemyAI>& t)
{
    t.summary("A hostile character's fighting AI: waits in its starting action (animplay, absent until set; an empty "
              "name still sets \"StartingAction\") until alerted, then chases the player and fights each physics step "
              "within the agent's stopping distance, with a punch cycle started once or, with a WeaponManagerScript, "
              "bursts of 3 then 2 every 5 s. GetHit reacts, damages and kills; the first death counts for the game "
              "manager, may complete the level and runs the death reactions by their count conditions. A car kill "
              "(hitbycar) turns it into a ragdoll whose parts under \"mixamorig:Hips\" lose their physics 3 s later; "
              "any lethal hit deactivates it after 6 s.");
    t.field("gameManager", &EnemyAI::gameManager);
    t.field("player", &EnemyAI::player);
    t.field("playerDetected", &EnemyAI::playerDetected);
    t.field("reHitTime", &EnemyAI::reHitTime);
    t.field("hitting", &EnemyAI::hitting);
    t.field("bloodParticle", &EnemyAI::bloodParticle);
    t.field("forearm", &EnemyAI::forearm);
    t.field("isDead", &EnemyAI::isDead);
    t.field("instantiateObject", &EnemyAI::instantiateObject);
    t.field("instantiateAfter", &EnemyAI::instantiateAfter);
    t.field("numberOfEnemies1", &EnemyAI::numberOfEnemies1);
    t.field("enableObject", &EnemyAI::enableObject);
    t.field("enableAfter", &EnemyAI::enableAfter);
    t.field("numberOfEnemies2", &EnemyAI::numberOfEnemies2);
    t.field("updateArrow", &EnemyAI::updateArrow);
    t.field("updateAfter", &EnemyAI::updateAfter);
    t.field("numberOfEnemies3", &EnemyAI::numberOfEnemies3);
    t.field("disableobject", &EnemyAI::disableobject);
    t.field("disableAfter", &EnemyAI::disableAfter);
    t.field("numberOfEnemies4", &EnemyAI::numberOfEnemies4);
    t.field("enableObject_Animation", &EnemyAI::enableObject_Animation);
    t.field("enableAfter_Animation", &EnemyAI::enableAfter_Animation);
    t.field("numberOfEnemies_Animations", &EnemyAI::numberOfEnemies_Animations);
    t.field("FunctionName", &EnemyAI::FunctionName);
    t.field("EnableFunction", &EnemyAI::EnableFunction);
    t.field("numberOfEnemies_Function", &EnemyAI::numberOfEnemies_Function);
    t.field("nma", &EnemyAI::nma);
    t.field("animator", &EnemyAI::animator);
    t.field("hm", &EnemyAI::hm);
    t.field("wms", &EnemyAI::wms);
    t.field("inFightingStance", &EnemyAI::inFightingStance);
    t.field("canBeHit", &EnemyAI::canBeHit);
    t.field("getHitAudio", &EnemyAI::getHitAudio);
    t.field("bulletsPerBurst", &EnemyAI::bulletsPerBurst);
    // A property rather than a field, so that a value from the scene passes through setAnimplay()
    // and is recorded as given.
    t.property("animplay", &EnemyAI::animplay, &EnemyAI::setAnimplay);
    t.field("IsTaser_Dead", &EnemyAI::IsTaser_Dead);
    t.field("otherAttackAfterDead", &EnemyAI::otherAttackAfterDead);
    t.field("hitbycar", &EnemyAI::hitbycar);
    t.op("GetHit", &EnemyAI::GetHit);
    t.op("SetCanBeHit", &EnemyAI::SetCanBeHit);
    t.op("SetHittingTrue", &EnemyAI::SetHittingTrue);
    t.op("Intansiate_Object", &EnemyAI::Intansiate_Object);
    t.op("Enable_Object", &EnemyAI::Enable_Object);
    t.op("Enemy_Run_Attack", &EnemyAI::Enemy_Run_Attack);
    t.op("Update_Arrow", &EnemyAI::Update_Arrow);
    t.op("Disable_object", &EnemyAI::Disable_object);
    t.op("Objective_Change_gm", &EnemyAI::Objective_Change_gm);
    t.routine(std::string(routines::kCanBeHit), &EnemyAI::CanBeHit);
    t.routine(std::string(kSetHittingFalse), &EnemyAI::SetHittingFalse);
    t.routine(std::string(kStartPunching), &EnemyAI::StartPunching);
    t.routine(std::string(kResetBurstLimit), &EnemyAI::ResetBurstLimit);
    t.routine(std::string(kDestroyObject), &EnemyAI::destroyobject);
    t.routine(std::string(kCollidersOff), &EnemyAI::collidersoff);
    t.routine(std::string(kStartGettingHit), &EnemyAI::StartGettingHit);
    t.validate(&validateEnemy);
}

void EnemyAI::setAnimplay(const std::string& state)
{
    animplay_ = state;
    // The flag, not the string, tells start() that there is a starting action; testing for an
    // empty name would lose the case where one was set on purpose.
    hasAnimplay_ = true;
}

void EnemyAI::start()
{
    GameObject& self = gameObject();
    // Looked up once. Later code tests each of these references before use, so an enemy may lack
    // any of the four.
    nma = self.getComponent<NavAgent>();
    animator = self.getComponent<Animator>();
    hm = self.getComponent<HealthManager>();
    wms = self.getComponent<WeaponManagerScript>();
    if (!hasAnimplay_) return;
    if (Animator* a = animator.get()) {
        a->setBool(anim::kStartingAction, true);
        a->play(animplay_);
    }
}

void EnemyAI::fixedUpdate()
{
    // The field defaults to true: an enemy that should wait needs it cleared in its scene data,
    // and then fights once something sets it, as GetHit() does.
    if (!playerDetected) return;
    NavAgent* agent = nma.get();
    if (!agent) return;
    Animator* a = animator.get();
    if (agent->remainingDistance() <= agent->stoppingDistance) {
        if (WeaponManagerScript* weapon = wms.get()) {
            if (GameObject* target = player.get()) transform().lookAt(target->transform().position());
            // One shot leaves per physics step while the weapon has its target. From 3 the count
            // goes 2, 1, 0, and the reset is scheduled on reaching 1; five seconds later it
            // becomes 2, which gives 1 (scheduled again) and 0. A starting value must be at least
            // 2 to pass through that point.
            if (weapon->lookingAtEnemy && bulletsPerBurst >= 1) {
                --bulletsPerBurst;
                weapon->FireButton();
                // The second-to-last shot of a burst schedules the next one.
                if (bulletsPerBurst == 1) startRoutine(kResetBurstLimit);
            }
        } else {
            if (a) a->setBool(anim::kFightStance, true);
            // Nothing here clears the flag again, so walking in and out of range cannot start a
            // second punch cycle on top of the first and double the rate of blows.
            if (!inFightingStance) {
                startRoutine(kStartPunching);
                inFightingStance = true;
            }
        }
    } else {
        // The punch cycle goes on: the stance alone tells the animation the player is out of reach.
        if (a) a->setBool(anim::kFightStance, false);
    }
}

Routine EnemyAI::StartPunching()
{
    for (;;) {
        // The player and its health are fetched anew each round, because either may change during
        // the waits. The cycle ends only when a health below 1 is read; a missing player or
        // HealthManager lets it go on. With reHitTime = 3 the punch comes at 3 s, the stick hit at
        // 6 s and the next punch at 9 s, so health is read once every 6 s.
        GameObject* target = player.get();
        HealthManager* targetHealth = target ? target->getComponent<HealthManager>() : nullptr;
        if (targetHealth && targetHealth->health < 1) co_return;
        co_await seconds(reHitTime);
        if (Animator* a = animator.get()) a->setTrigger(anim::kPunch);
        co_await seconds(reHitTime);
        if (Animator* a = animator.get()) a->setTrigger(anim::kHitStick);
    }
}

Routine EnemyAI::ResetBurstLimit()
{
    co_await seconds(kBurstReset);
    // Assigned, not added: a last round held back because the target was lost does not enlarge the
    // next burst.
    bulletsPerBurst = kBurstAfterReset;
}

void EnemyAI::SetCanBeHit()
{
    // The gate closes at once and reopens after 0.4 s. GetHit() does not look at it, so a caller
    // that wants the gate respected must test canBeHit first.
    canBeHit = false;
    startRoutine(routines::kCanBeHit);
}

Routine EnemyAI::CanBeHit()
{
    co_await seconds(kCanBeHitDelay);
    canBeHit = true;
}

void EnemyAI::SetHittingTrue()
{
    // Stays true for 1.5 s unless GetHit() or the death clears it sooner.
    hitting = true;
    app().log("SetHitting");
    startRoutine(kSetHittingFalse);
}

Routine EnemyAI::SetHittingFalse()
{
    co_await seconds(kHittingWindow);
    hitting = false;
}

void EnemyAI::GetHit(int damage)
{
    GameObject& self = gameObject();
    // A blow taken cancels the enemy's own live punch.
    hitting = false;
    Animator* a = animator.get();
    if (a) {
        a->setTrigger(anim::kGetHit);
        a->setBool(anim::kStartingAction, false);
    }
    // Any hit alerts the enemy and sends it after the player.
    if (auto* follower = self.getComponent<NavFollower>()) follower->SetTarget(player.get());
    playerDetected = true;
    if (a) a->setBool(anim::kTalking, false);

    HealthManager* health = hm.get();
    // Without a HealthManager the enemy still flinches and gives chase, but cannot be hurt or
    // killed this way.
    if (!health) return;
    // Health already at 0 skips the blood, damage and sound but still reaches deathSequence().
    // Code that has emptied the health itself can therefore finish the death with a GetHit() call.
    if (health->health > 0) {
        if (bloodParticle)
            app().instantiate(*bloodParticle, self.transform().position() + kBloodOffset, Quat(1, 0, 0, 0));
        // May go below 0: 30 health and 50 damage give -20, which deathSequence() sets back to 0.
        health->health -= damage;
        if (!getHitAudio.empty()) {
            // The upper bound is exclusive, so the pick is a valid index; the empty list is ruled
            // out first because it has none.
            const auto pick = static_cast<std::size_t>(app().random().range(0, static_cast<int>(getHitAudio.size())));
            auto* source = self.getComponent<AudioSource>();
            if (source && getHitAudio[pick]) source->PlayOneShot(getHitAudio[pick]);
        }
    }
    if (health->health > 0) return;
    deathSequence();
}

void EnemyAI::deathSequence()
{
    GameObject& self = gameObject();
    hitting = false;
    startRoutine(kDestroyObject);
    if (HealthManager* health = hm.get()) health->health = 0;

    if (!isDead) {
        // Set before the count and the reactions, so that a reaction leading back here cannot
        // count this death twice. Everything outside this block may run again on a later hit.
        isDead = true;
        self.setTag(std::string(tags::kUntagged));
        if (GameManager* gm = gameManager.get()) {
            // Must come before the comparison and the reactions. With 5 enemies and 4 already
            // defeated, this death makes it 5 == 5 and requests the level end; compared first, 5
            // against 4 would request nothing.
            ++gm->enemiesDefeated;
            if (gm->completeIfEnemiesDefeated && gm->levelEnemies == gm->enemiesDefeated)
                requestLevelEnd(gm, routines::kLevelComplete, levelend::kDelayEnemiesDefeated,
                                levelend::Requester::EnemiesDefeated);
        }
        // Showing comes before hiding, so an object listed for both on the same death is hidden
        // once Disable_object() has run.
        Intansiate_Object();
        Enable_Object();
        Enemy_Run_Attack();
        Update_Arrow();
        Disable_object();
        Objective_Change_gm();
    }

    // A dead enemy never punches.
    if (GameObject* arm = forearm.get()) {
        // The forearm is referenced as an object of its own, so disabling this component further
        // down would not reach its collider or hit check.
        if (auto* box = arm->getComponent<BoxCollider>()) box->setEnabled(false);
        if (auto* check = arm->getComponent<HitCheck>()) check->setEnabled(false);
    }

    // Read only here, so hitbycar must be set before the lethal hit is delivered; IsTaser_Dead
    // likewise. A car death sets neither death animation.
    if (hitbycar) {
        if (auto* body = self.getComponent<Body>()) body->addForce(kCarPush);
        if (auto* ragdoll = self.getComponent<Ragdoll>()) ragdoll->setRagdolled(true);
        startRoutine(kCollidersOff);
    } else if (Animator* a = animator.get()) {
        a->setBool(IsTaser_Dead ? anim::kDeadTease : anim::kDead, true);
    }

    // The chase is stopped at both ends: the follower no longer steers, and a speed of 0 halts the
    // agent on any path it already has.
    if (auto* follower = self.getComponent<NavFollower>()) follower->setEnabled(false);
    if (NavAgent* agent = nma.get()) agent->speed = 0;
    if (auto* capsule = self.getComponent<CapsuleCollider>()) capsule->setEnabled(false);
    // Ends the fighting in fixedUpdate(). The delayed steps started above rely on routines running
    // on while the component is disabled.
    setEnabled(false);
}

Routine EnemyAI::destroyobject()
{
    // Must stay longer than kRagdollFreezeDelay, so that the ragdoll is frozen while it can still
    // be seen.
    co_await seconds(kDeactivateDelay);
    gameObject().setActive(false);
}

Routine EnemyAI::collidersoff()
{
    co_await seconds(kRagdollFreezeDelay);
    // Stripping starts at the hips, which leaves the enemy's own root components alone. A model
    // without that bone keeps its physics until it is deactivated.
    GameObject* hips = findInSubtree(gameObject(), children::kHips);
    if (!hips) co_return;
    for (Collider* c : hips->getComponentsInChildren<Collider>(true)) c->setEnabled(false);
    // Joints first: each holds on to the bodies it joins.
    for (Joint* j : hips->getComponentsInChildren<Joint>(true)) app().destroy(j);
    for (Body* b : hips->getComponentsInChildren<Body>(true)) app().destroy(b);
}

Routine EnemyAI::StartGettingHit()
{
    // Takes 50 health every 4 s: 120 becomes 70, 20, then -30 at 12 s, when the death animation is
    // set. It bypasses GetHit() and deathSequence(), so it neither counts a defeat nor runs
    // reactions. The wait at the top keeps the loop from spinning when there is no HealthManager.
    for (;;) {
        co_await seconds(kGettingHitPeriod);
        Animator* a = animator.get();
        if (a) a->setTrigger(anim::kGetHit);
        HealthManager* health = hm.get();
        if (!health) continue;
        if (health->health > 0) health->health -= kGettingHitDamage;
        if (health->health <= 0 && a) a->setBool(anim::kDead, true);
    }
}

template <class Mode>
void EnemyAI::forEachFiring(const std::vector<Ref<GameObject>>& objects, const std::vector<Mode>& modes,
                            const std::vector<int>& counts, const std::function<void(GameObject&)>& fire)
{
    // tally() is read at each call, so a list run from deathSequence() sees a count that includes
    // this death.
    forEachCountCondition(objects, modes, counts, tally(), fire);
}

std::optional<CountTally> EnemyAI::tally() const
{
    // The tally belongs to the game manager: without one, only the entries for this death fire.
    const GameManager* gm = gameManager.get();
    if (!gm) return std::nullopt;
    return CountTally{gm->enemiesDefeated, gm->levelEnemies};
}

void EnemyAI::Intansiate_Object()
{
    // Moved and shown, never copied.
    const Vec3 at = transform().localPosition + kShowOffset;
    // Every entry that fires gets the same spot: an enemy at local (4, 0, 9) puts them at (4, 1,
    // 9). The value is written as a local position, so it matches the enemy's place only if both
    // parents share one space.
    forEachFiring(instantiateObject, instantiateAfter, numberOfEnemies1, [at](GameObject& o) {
        o.transform().localPosition = at;
        o.setActive(true);
    });
}

void EnemyAI::Enable_Object()
{
    // Shown where it already stands, unlike the objects of Intansiate_Object().
    forEachFiring(enableObject, enableAfter, numberOfEnemies2, [](GameObject& o) { o.setActive(true); });
}

void EnemyAI::Enemy_Run_Attack()
{
    forEachFiring(enableObject_Animation, enableAfter_Animation, numberOfEnemies_Animations, [this](GameObject& o) {
        // Sends others either after the player or onto their waypoints. The walker is found by
        // type name, and an object lacking the component is passed over. The other enemy's
        // playerDetected is left as it was.
        if (otherAttackAfterDead) {
            if (auto* follower = o.getComponent<NavFollower>()) follower->SetTarget(player.get());
            if (auto* a = o.getComponent<Animator>()) a->setBool(anim::kStartingAction, false);
        } else if (Component* walker = o.getComponent(kWaypointWalker)) {
            walker->setEnabled(true);
        }
    });
}

void EnemyAI::Update_Arrow()
{
    // The arrows are the game manager's: without one there is nothing to advance.
    GameManager* gm = gameManager.get();
    if (!updateArrow || !gm) return;
    if (!countConditionHolds(static_cast<int>(updateAfter), numberOfEnemies3, tally())) return;
    // Each arrow that is set moves on by one target, so a level using both kinds advances them
    // together.
    if (LookAt* arrow = gm->arrow.get()) arrow->IncrementTarget();
    if (LookAt2D* arrow = gm->arrow2D.get()) arrow->IncrementTarget();
}

void EnemyAI::Disable_object()
{
    // DisableAfter has the same numbers as EnableAfter (-1, 0, 1), which lets one template serve
    // both.
    forEachFiring(disableobject, disableAfter, numberOfEnemies4, [](GameObject& o) { o.setActive(false); });
}

void EnemyAI::Objective_Change_gm()
{
    GameManager* gm = gameManager.get();
    if (!gm) return;
    // The names are scene data: a name nobody answers does nothing.
    for (std::size_t i = 0; i < FunctionName.size(); ++i) {
        // validateEnemy() checks these lengths, but the lists are public and can change
        // afterwards. A missing mode ends the loop, since all later ones are missing too; a
        // missing count skips just this entry, because a later one may not need a count.
        if (i >= EnableFunction.size()) break;
        const int mode = static_cast<int>(EnableFunction[i]);
        if (mode == countmode::kCountReached && i >= numberOfEnemies_Function.size()) continue;
        // The 0 is only a filler for modes that need no count; mode 1 without one was skipped
        // above.
        const int count = i < numberOfEnemies_Function.size() ? numberOfEnemies_Function[i] : 0;
        if (countConditionHolds(mode, count, tally())) gm->gameObject().sendMessage(FunctionName[i]);
    }
}

void EnemyAI::onTap()
{
    // It is the player that turns to face the tapped enemy, not the reverse.
    if (GameObject* p = player.get()) p->transform().lookAt(transform().position());
}

} // namespace dt
