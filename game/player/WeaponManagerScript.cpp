/*
 * Tracks what a character's gun points at and applies the damage when the gun goes off.
 * fixedUpdate sorts each sphere cast hit by tag and records the result in lastTarget,
 * lookingAtEnemy and lookingAtCaptive, which Fire and the captive timer read later. Fire casts
 * nothing itself: it damages whatever lastTarget holds at that moment. lastTarget serves both
 * enemies and captives, so the order in which the helpers clear and set it matters.
 */
#include "game/player/WeaponManagerScript.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/AnimParams.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/crowd/NPCScript.h"
#include "game/enemies/EnemyAI.h"
#include "game/player/PlayerScript.h"
#include "game/player/WeaponScript.h"

#include <algorithm>
#include <string>
#include <utility>

namespace dt {

namespace {

bool tagIn(const std::vector<std::string>& tags, const std::string& tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

std::vector<std::pair<std::string, std::string>> validateManager(const WeaponManagerScript& m)
{
    // An empty list is an unarmed placeholder, waiting for a pickup; an index outside a real list is
    // a mistake in the scene.
    const int count = static_cast<int>(m.weapons.size());
    // With three weapons, 0 to 2 pass and 3 is refused; with an empty list, any index from 0 up
    // passes. Negative indexes are refused in both cases.
    if (m.currentWeapon < 0 || (count > 0 && m.currentWeapon >= count))
        return {{"currentWeapon", "must be an index into weapons (0 to " + std::to_string(std::max(count - 1, 0)) +
                                      "), not " + std::to_string(m.currentWeapon)}};
    return {};
}

} // namespace

void WeaponManagerScript::describe(TypeBuilder<WeaponManagerScript>& t)
{
    t.summary("A character's firearm handling, aimed along the current weapon's forward axis: each physics step a "
              "0.1 m sphere cast of up to 100 m sets the aim line's second point 2 m beyond the surface and "
              "classifies the hit as a target (enemyTags), a captive (captiveTags, who raises their hands and runs "
              "to safety after 2 s at gunpoint) or nothing; a cast that hits nothing changes nothing. FireButton "
              "fires the \"Fire\" trigger of the animator on its own object, whether the component is enabled or "
              "not; Fire, called by the firing animation, plays the weapon's effects and damages lastTarget by its "
              "tag (\"Enemy\", \"NPC\", \"Player\", \"OtherPlayer\").");
    t.field("weapons", &WeaponManagerScript::weapons);
    t.field("currentWeapon", &WeaponManagerScript::currentWeapon);
    t.field("weaponAimLineRenderer", &WeaponManagerScript::weaponAimLineRenderer);
    t.field("captiveTags", &WeaponManagerScript::captiveTags);
    t.field("enemyTags", &WeaponManagerScript::enemyTags);
    t.field("lookingAtCaptive", &WeaponManagerScript::lookingAtCaptive);
    t.field("lookingAtEnemy", &WeaponManagerScript::lookingAtEnemy);
    t.field("lastTarget", &WeaponManagerScript::lastTarget);
    t.op("FireButton", &WeaponManagerScript::FireButton);
    t.op("Fire", &WeaponManagerScript::Fire);
    t.op("LookingAtCaptiveAction", &WeaponManagerScript::LookingAtCaptiveAction);
    t.op("SetAnimatorFireBoolFalse", &WeaponManagerScript::SetAnimatorFireBoolFalse);
    t.routine(std::string(routines::kStillLookingAtCaptive), &WeaponManagerScript::StillLookingAtCaptive);
    t.validate(&validateManager);
}

// The index is checked on every call because both it and the list are public and can change at any
// time. Callers must handle null, which is the normal result for an unarmed character.
WeaponScript* WeaponManagerScript::current() const
{
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[static_cast<std::size_t>(currentWeapon)].get();
}

// Takes the aim line from the weapon in use at this moment, replacing any line set in the scene.
// fixedUpdate doesn't look it up again when currentWeapon changes.
void WeaponManagerScript::start()
{
    if (WeaponScript* w = current()) weaponAimLineRenderer = w->gameObject().getComponent<LineRenderer>();
}

void WeaponManagerScript::fixedUpdate()
{
    WeaponScript* w = current();
    if (!w) return;
    const Transform& barrel = w->transform();
    RaycastHit hit;
    if (!physics::sphereCast(app(), barrel.position(), kAimRadius, barrel.forward(), kAimRange, hit)) return;
    if (!hit.gameObject) return;

    // Only z varies, so the line runs along one axis: a surface 10 m away puts its end at z = 12.
    if (LineRenderer* line = weaponAimLineRenderer.get()) line->SetPosition(1, Vec3(0, 0, hit.distance + kAimLineOvershoot));

    GameObject& touched = *hit.gameObject;
    if (tagIn(captiveTags, touched.tag())) {
        aimAtCaptive(touched);
    } else if (tagIn(enemyTags, touched.tag())) {
        // Must run before lastTarget is replaced: releaseCaptive takes lastTarget to be the
        // captive and clears it, so the new enemy would otherwise be told OutOfAim and forgotten.
        releaseCaptive();
        lastTarget = &touched;
        lookingAtEnemy = true;
    } else {
        // Cleared only if it held an enemy. A captive has to stay in lastTarget until
        // releaseCaptive has notified them.
        if (lookingAtEnemy) lastTarget = nullptr;
        lookingAtEnemy = false;
        releaseCaptive();
    }
}

void WeaponManagerScript::aimAtCaptive(GameObject& person)
{
    if (lookingAtEnemy) lastTarget = nullptr;
    lookingAtEnemy = false;
    NPCScript* npc = person.getComponent<NPCScript>();
    if (!npc || !npc->canBeTargeted) return;
    // Started only when the hold begins, so there is one timer for the hold and not a new one
    // every physics step. The test has to come before lookingAtCaptive is raised below.
    if (!lookingAtCaptive) startRoutine(routines::kStillLookingAtCaptive, Arg(Ref<GameObject>(&person)));
    lastTarget = &person;
    lookingAtCaptive = true;
    // Called again on each physics step that the aim stays on this person, not just on the first.
    npc->StartPanicAfraid();
}

void WeaponManagerScript::releaseCaptive()
{
    // Stops the countdown, so a captive who leaves the aim after 1.5 s isn't sent running, and
    // aiming at them again starts a full 2 s.
    stopRoutine(routines::kStillLookingAtCaptive);
    if (lookingAtCaptive) {
        if (GameObject* captive = lastTarget.get())
            if (auto* npc = captive->getComponent<NPCScript>()) npc->OutOfAim();
        lastTarget = nullptr;
    }
    lookingAtCaptive = false;
}

Routine WeaponManagerScript::StillLookingAtCaptive(GameObject* hit)
{
    // The captive may be gone by the time the wait is over.
    const Ref<GameObject> first(hit);
    co_await seconds(kCaptiveHoldSeconds);
    // The flag is read again after the wait because the aim may have moved on meanwhile. A captive
    // who is gone arrives as null, which LookingAtCaptiveAction ignores.
    if (lookingAtCaptive) LookingAtCaptiveAction(first.get());
}

void WeaponManagerScript::LookingAtCaptiveAction(GameObject* hit)
{
    if (!hit) return;
    if (auto* npc = hit->getComponent<NPCScript>()) npc->RunToSafePoint();
}

void WeaponManagerScript::FireButton()
{
    if (auto* anim = gameObject().getComponent<Animator>()) anim->setTrigger(anim::kFire);
}

void WeaponManagerScript::Fire()
{
    WeaponScript* w = current();
    if (!w) return;
    w->Fire();
    GameObject* target = lastTarget.get();
    // The effects have played by now, so a shot with no target is still seen and heard.
    if (!target) return;
    const int damage = w->damage;
    // Every test runs: a hit that changes the tag (a death) keeps the later ones from matching.
    if (target->compareTag(tags::kEnemy))
        if (auto* ai = target->getComponent<EnemyAI>()) ai->GetHit(damage);
    if (target->compareTag(tags::kNpc))
        if (auto* npc = target->getComponent<NPCScript>()) npc->GetHit(damage);
    if (target->compareTag(tags::kPlayer))
        if (auto* ps = target->getComponent<PlayerScript>()) ps->GetHit(damage);
    if (target->compareTag(tags::kOtherPlayer))
        if (auto* ps = target->getComponent<PlayerScript>()) ps->GetHit(damage);
}

} // namespace dt
