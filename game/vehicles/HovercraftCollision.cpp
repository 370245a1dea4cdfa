/*
 * Decides how a hovercraft level ends and plays the effects of a failure. Arrival is tested for as
 * long as the craft stays in the destination volume, using its present speed; a crash is judged by
 * the speed it had going into the collision. Water and crashes share shakeCamera and the explosion
 * object, but only water is limited to one time, by phatGai. The effects do not depend on the game
 * manager: without one they still play, and no level end is requested.
 */
#include "game/vehicles/HovercraftCollision.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Services.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/LevelEnd.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/hud/CameraShake.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "game/vehicles/PlaneScript.h"
#include "platform/ChaseCameras.h"

namespace dt {

void HovercraftCollision::describe(TypeBuilder<HovercraftCollision>& t)
{
    t.summary("The hovercraft's level rules: in a \"Destination\" volume below speed 3 completes after 1 s; the "
              "first \"Water\" fails after 2.5 s with a splash, silence, explosion, camera stop and shake and a "
              "vibration; any collision above speed 3 fails after 2 s with explosion, camera stop and shake and a "
              "vibration.");
    t.field("gameManager", &HovercraftCollision::gameManager);
    t.field("cam", &HovercraftCollision::cam);
    t.field("explosion", &HovercraftCollision::explosion);
    t.field("waterSplash", &HovercraftCollision::waterSplash);
    t.field("phatGai", &HovercraftCollision::phatGai);
}

float HovercraftCollision::speed() const
{
    // A craft without a Body counts as standing still, so it passes the arrival test.
    const Body* b = gameObject().getComponent<Body>();
    return b ? glm::length(b->velocity) : 0.0f;
}

void HovercraftCollision::shakeCamera()
{
    ChaseCamera* chase = cam.get();
    if (!chase) return;
    // The shake component is looked up on the chase camera's own object. Without a chase camera
    // neither step happens; without a shake the view just stops following.
    chase->setEnabled(false);
    if (CameraShake* shake = chase->gameObject().getComponent<CameraShake>()) shake->setEnabled(true);
}

void HovercraftCollision::onTriggerStay(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kDestination)) return;
    // Tested anew on each stay, so slowing down inside the volume is enough. At exactly the limit
    // the craft is still too fast.
    if (speed() >= levelend::kHovercraftArrivedBelowSpeed) return;
    if (GameManager* gm = gameManager.get())
        requestLevelEnd(gm, routines::kLevelComplete, levelend::kDelayHovercraftArrived, levelend::Requester::HovercraftArrived);
}

void HovercraftCollision::onTriggerEnter(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kWater) || phatGai) return;
    // Set before the effects, so a second water volume or another contact with the same one adds
    // no second splash.
    phatGai = true;
    app().log(gameObject().name() + " " + other.gameObject().name());
    if (GameManager* gm = gameManager.get())
        requestLevelEnd(gm, routines::kLevelFailed, levelend::kDelayHovercraftInWater, levelend::Requester::HovercraftInWater);
    if (ChaseCamera* chase = cam.get()) chase->setEnabled(false);
    if (GameObject* e = explosion.get()) e->setActive(true);
    if (waterSplash) app().instantiate(*waterSplash, transform().position(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (AudioSource* source = gameObject().getComponent<AudioSource>()) source->setEnabled(false);
    shakeCamera();
    app().vibration().vibrate();
}

void HovercraftCollision::onCollisionEnter(const Collision& c)
{
    // Uses the speed from before the contact, since the body's velocity may already be spent by
    // now. At exactly 3 it is still a bump, and a parked craft struck by something else does not
    // crash.
    if (impactSpeed(c) <= levelend::kHovercraftCrashAboveSpeed) return;
    // The collision may carry no object; the log line then ends after the craft's own name and a
    // space.
    app().log(gameObject().name() + " " + (c.gameObject ? c.gameObject->name() : std::string()));
    if (GameManager* gm = gameManager.get())
        requestLevelEnd(gm, routines::kLevelFailed, levelend::kDelayHovercraftCrashed, levelend::Requester::HovercraftCrashed);
    if (GameObject* e = explosion.get()) e->setActive(true);
    shakeCamera();
    app().vibration().vibrate();
}

} // namespace dt
