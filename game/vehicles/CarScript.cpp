/*
 * Turns the car's trigger contacts into game results, chosen by the tag of the object touched.
 * Entering a contact can run someone over or sink the car, while staying in one can complete the
 * level. Running over depends on the speed at that moment; water counts at any speed, but once,
 * guarded by phatGai. Both level results go through requestLevelEnd, which is given the routine to
 * run, its delay and who asked.
 */
#include "game/vehicles/CarScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Damage.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/crowd/Crowd.h"
#include "game/crowd/NPCScript2.h"
#include "game/crowd/StairDismount.h"
#include "game/enemies/EnemyAI.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "game/level/UIController.h"
#include "platform/Cameras.h"

namespace dt {

void CarScript::describe(TypeBuilder<CarScript>& t)
{
    t.summary("The player car's contact rules: above speed 2 it kills \"Pedestrian\"s and deals 1000 to \"Enemy\"s "
              "(a StairDismount enemy flies as a ragdoll, the car brakes with drag 2 for 3 s, dragoff, and the "
              "enemy's \"Camera\" child switches on); \"Water\" fails the level once after 1 s with a splash; "
              "resting below speed 2 in \"Target\" completes it after 2 s and advances the arrows.");
    t.field("gameManager", &CarScript::gameManager);
    t.field("waterSplash", &CarScript::waterSplash);
    t.field("phatGai", &CarScript::phatGai);
    t.routine("dragoff", &CarScript::dragoff);
}

float CarScript::speed() const { return crowd::bodySpeed(gameObject()); }

void CarScript::onTriggerEnter(Collider& other)
{
    GameObject& o = other.gameObject();
    if (o.compareTag(tags::kPedestrian)) {
        // The speed is judged on entry alone: exactly 2 does no harm, and a car that touches
        // someone at 1.5 and then speeds up needs a new contact to hit them.
        if (speed() > kRunOverSpeed)
            if (auto* npc = o.getComponent<NPCScript2>()) npc->OnDeath();
    } else if (o.compareTag(tags::kEnemy)) {
        app().log("EnemyFrom CarScript");
        if (speed() > kRunOverSpeed) hitEnemy(o);
    } else if (o.compareTag(tags::kWater) && !phatGai) {
        intoWater();
    }
}

void CarScript::hitEnemy(GameObject& enemy)
{
    auto* ai = enemy.getComponent<EnemyAI>();
    // An enemy without StairDismount just takes the damage; the braking and the camera below
    // belong to the ragdoll kind.
    if (!enemy.getComponent<StairDismount>()) {
        if (ai) ai->GetHit(damage::kCar);
        return;
    }
    app().log("collision");
    if (ai) {
        // Set before GetHit, so that the flag already holds while the hit is handled.
        ai->hitbycar = true;
        ai->GetHit(damage::kCar);
    }
    if (auto* body = gameObject().getComponent<Body>()) body->drag = kRagdollHitDrag;
    startRoutine("dragoff");
    if (GameObject* camera = enemy.findChild(children::kEnemyCamera)) camera->setActive(true);
}

// Ends the braking that hitEnemy began. The drag becomes 0, not whatever it was before the hit.
Routine CarScript::dragoff()
{
    co_await seconds(kDragOffDelay);
    // The body is looked up again after the wait instead of being held across it, as it may have
    // gone in those 3 s.
    if (auto* body = gameObject().getComponent<Body>()) body->drag = 0;
}

void CarScript::intoWater()
{
    // Raised first and not lowered in this class, so further water contacts are ignored even when
    // no game manager is set.
    phatGai = true;
    GameManager* gm = gameManager.get();
    // A missing manager, controller or camera each ends this chain in null, and only the camera
    // step is skipped.
    UIController* ui = gm ? gm->UIController.get() : nullptr;
    // The view stays where the car went under.
    if (GameObject* cam = ui ? ui->cam.get() : nullptr) {
        if (auto* follow = cam->getComponent<FollowCamera>()) follow->setEnabled(false);
        if (auto* carCam = cam->getComponent<CarCamera>()) carCam->setEnabled(false);
    }
    if (gm) requestLevelEnd(gm, routines::kLevelFailed, levelend::kDelayCarInWater, levelend::Requester::CarInWater);
    if (waterSplash) app().instantiate(*waterSplash, transform().position(), Quat(1, 0, 0, 0));
}

void CarScript::onTriggerStay(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kTarget)) return;
    GameManager* gm = gameManager.get();
    // Checked on every stay, so a car that enters fast and brakes inside still completes the
    // level. Once the level has ended, neither the request nor the arrows are repeated.
    if (!gm || gm->ended || speed() >= levelend::kCarParkedBelowSpeed) return;
    requestLevelEnd(gm, routines::kLevelComplete, levelend::kDelayCarParked, levelend::Requester::CarParked);
    crowd::advanceArrows(*gm);
}

} // namespace dt
