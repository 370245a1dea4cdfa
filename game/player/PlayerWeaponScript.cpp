/*
 * Turns a press of the fire button into one shot. Fire decides whether the weapon may shoot and
 * hands over to fire_all, which plays the effects, casts a single ray from the main camera and
 * sorts what it met. A target with a listed tag goes to hitLivingTarget, which picks the script to
 * notify, and other solid surfaces get a mark. For the stun gun, canfire links Fire to the
 * firestart routine: Fire lowers it after the shot and firestart raises it once the reload is
 * over.
 */
#include "game/player/PlayerWeaponScript.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/AnimParams.h"
#include "game/core/Names.h"
#include "game/core/Tags.h"
#include "game/crowd/NPCScript.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"
#include "game/player/WeaponScript.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dt {

namespace {

std::vector<std::pair<std::string, std::string>> validateGun(const PlayerWeaponScript& g)
{
    // Written as a negated test so that NaN is refused along with infinity and negative lengths.
    // Zero passes, and fire_all then plays its effects without casting a ray.
    if (!(std::isfinite(g.limit) && g.limit >= 0)) return {{"limit", "must be a length in metres, 0 or more"}};
    return {};
}

} // namespace

// Builds the quaternion without trigonometry: 1 + cos(angle) and the cross product, whose length
// is sin(angle), become the half-angle form once normalised. For the normal (1, 0, 0), d is 0 and
// c is (0, 0, -1), which gives a turn of -90 degrees about z and takes up onto +x.
Quat rotationFromUpTo(const Vec3& normal)
{
    const Vec3 up(0, 1, 0);
    const float len = glm::length(normal);
    // A zero or NaN length has no direction to divide out, so the result is the identity rotation.
    if (!(len > 0)) return Quat(1, 0, 0, 0);
    const Vec3 n = normal / len;
    const float d = glm::dot(up, n);
    // Straight down has no single shortest way: any half turn about a horizontal axis does.
    if (d < -0.9999f) return angleAxis(180.0f, Vec3(1, 0, 0));
    const Vec3 c = glm::cross(up, n);
    return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

void PlayerWeaponScript::describe(TypeBuilder<PlayerWeaponScript>& t)
{
    t.summary("The player's camera-aimed gun. Fire: a Rifle or Pistol shoots at every call; a StunGun shoots only "
              "while canfire, then reloads for 2 s of scaled time (firestart) with the Image on slider_stunt shown and "
              "its \"reload_Stunt\" clip played. A shot plays fireSound, shows muzzleFlash and casts a ray of limit "
              "metres from the main camera: targets whose tag is in enemyTags take the hit (\"Enemy\" GetHit, "
              "\"Pedestrian\" OnDeath, \"NPC\" GetHit; the stun gun sets IsTaser_Dead first and sticks hitMark to "
              "the child \"mixamorig:Hips\"); anything else that is not a trigger gets an impact mark (hitMark, or "
              "hitMark_Gun for the stun gun).");
    t.field("weaponType", &PlayerWeaponScript::weaponType);
    t.field("enemyTags", &PlayerWeaponScript::enemyTags);
    t.field("damage", &PlayerWeaponScript::damage);
    t.field("fireSound", &PlayerWeaponScript::fireSound);
    t.field("muzzleFlash", &PlayerWeaponScript::muzzleFlash);
    t.field("hitMark", &PlayerWeaponScript::hitMark);
    t.field("hitMark_Gun", &PlayerWeaponScript::hitMark_Gun);
    t.field("canfire", &PlayerWeaponScript::canfire);
    t.field("slider_stunt", &PlayerWeaponScript::slider_stunt);
    t.field("limit", &PlayerWeaponScript::limit);
    t.op("Fire", &PlayerWeaponScript::Fire);
    t.op("fire_all", &PlayerWeaponScript::fire_all);
    t.routine(std::string(kFireStart), &PlayerWeaponScript::firestart);
    t.validate(&validateGun);
}

void PlayerWeaponScript::Fire()
{
    switch (weaponType) {
    case WeaponType::Rifle:
    case WeaponType::Pistol: fire_all(); break;
    case WeaponType::StunGun:
        // A press during the reload is dropped, not queued.
        if (!canfire) return;
        fire_all();
        // The lock belongs to Fire alone: fire_all neither reads nor sets canfire, so calling it
        // directly shoots without a reload.
        canfire = false;
        startRoutine(kFireStart);
        setIndicatorShown(true);
        if (GameObject* slider = slider_stunt.get())
            if (auto* clip = slider->getComponent<Animation>()) clip->play(anim::kReloadStunt);
        break;
    }
}

Routine PlayerWeaponScript::firestart()
{
    co_await seconds(kReloadSeconds);
    canfire = true;
    setIndicatorShown(false);
}

// Switches only the Image component, so the object itself stays active.
void PlayerWeaponScript::setIndicatorShown(bool on)
{
    if (GameObject* slider = slider_stunt.get())
        if (auto* image = slider->getComponent<Image>()) image->setEnabled(on);
}

void PlayerWeaponScript::fire_all()
{
    playShotEffects(gameObject(), fireSound, muzzleFlash.get());
    Camera* cam = app().mainCamera();
    // The effects have already played, so without a camera or with a limit of 0 the gun still
    // sounds and flashes but hits nothing.
    if (!cam || !(limit > 0)) return;
    const Transform& view = cam->transform();
    RaycastHit hit;
    if (!physics::raycast(app(), view.position(), view.forward(), limit, hit) || !hit.gameObject) return;
    if (std::find(enemyTags.begin(), enemyTags.end(), hit.gameObject->tag()) != enemyTags.end()) {
        // hitLivingTarget must stay first in this condition, because it deals the damage for every
        // weapon; the later tests only decide whether a dart is left.
        if (hitLivingTarget(hit) && weaponType == WeaponType::StunGun && hitMark) {
            GameObject* dart =
                app().instantiate(*hitMark, hit.point + hit.normal * kMarkLift, rotationFromUpTo(hit.normal));
            // Stuck in the body, so it falls with it.
            if (GameObject* hips = hit.gameObject->findChild(children::kHips); dart && hips) dart->transform().setParent(hips, true);
        }
        // A listed tag ends the shot here, so a body never gets an impact mark, even when it lacks
        // the expected script.
        return;
    }
    if (hit.collider && hit.collider->isTrigger) return;
    // The stun gun uses hitMark for the dart in a body, so its marks on surfaces need the separate
    // hitMark_Gun.
    const TemplateRef& mark = weaponType == WeaponType::StunGun ? hitMark_Gun : hitMark;
    if (mark) app().instantiate(*mark, hit.point + hit.normal * kMarkLift, rotationFromUpTo(hit.normal));
}

// Returns true only when the target carries the script that matches its tag. IsTaser_Dead is set
// before the hit is delivered, so it already holds while GetHit or OnDeath runs.
bool PlayerWeaponScript::hitLivingTarget(const RaycastHit& hit)
{
    GameObject& target = *hit.gameObject;
    const bool stun = weaponType == WeaponType::StunGun;
    if (target.compareTag(tags::kEnemy)) {
        auto* ai = target.getComponent<EnemyAI>();
        if (!ai) return false;
        if (stun) ai->IsTaser_Dead = true;
        ai->GetHit(damage);
        return true;
    }
    if (target.compareTag(tags::kPedestrian)) {
        auto* pedestrian = target.getComponent<NPCScript2>();
        if (!pedestrian) return false;
        if (stun) pedestrian->IsTaser_Dead = true;
        pedestrian->OnDeath();
        return true;
    }
    if (target.compareTag(tags::kNpc)) {
        auto* npc = target.getComponent<NPCScript>();
        if (!npc) return false;
        if (stun) npc->IsTaser_Dead = true;
        npc->GetHit(damage);
        return true;
    }
    return false;
}

} // namespace dt
