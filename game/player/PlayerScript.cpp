/*
 * Holds the player's side of combat, level endings and throwing. start() looks up the components
 * that the rest relies on, and a missing one makes the dependent step drop out quietly. Hits, the
 * target, the laser and the boundary all end the level through requestLevelEnd, each with its own
 * delay and requester. The limb flags are shared state: animations switch them, PlayerAttackCheck
 * reads them to decide whether a contact lands, and GetHit clears them. Throwing keeps
 * throwObjectsLeft and the HUD counter and button in step.
 */
#include "game/player/PlayerScript.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "game/level/UIController.h"
#include "game/player/HealthManager.h"

#include <algorithm>
#include <string>

namespace dt {

void PlayerScript::describe(TypeBuilder<PlayerScript>& t)
{
    t.summary("The player's game logic: GetHit (reaction, blood, sound, death that fails the level), the "
              "\"Target\", \"Laser\" and \"Boundary\" volumes, throwing carried items, and the four limb hitting "
              "flags and canGetHit set by the animations.");
    t.field("animator", &PlayerScript::animator);
    t.field("hm", &PlayerScript::hm);
    t.field("rightHandHitting", &PlayerScript::rightHandHitting);
    t.field("leftHandHitting", &PlayerScript::leftHandHitting);
    t.field("rightFootHitting", &PlayerScript::rightFootHitting);
    t.field("leftFootHitting", &PlayerScript::leftFootHitting);
    t.field("canGetHit", &PlayerScript::canGetHit);
    t.field("bloodParticle", &PlayerScript::bloodParticle);
    t.field("gameManager", &PlayerScript::gameManager);
    t.field("getHitAudio", &PlayerScript::getHitAudio);
    t.field("arrow", &PlayerScript::arrow);
    t.field("maxThrowObjects", &PlayerScript::maxThrowObjects);
    t.field("throwObjectsLeft", &PlayerScript::throwObjectsLeft);
    t.field("throwItems", &PlayerScript::throwItems);
    t.field("currentThrowItemIndex", &PlayerScript::currentThrowItemIndex);
    t.field("throwItemSpawnPosition", &PlayerScript::throwItemSpawnPosition);
    t.field("throwItemForceY", &PlayerScript::throwItemForceY);
    t.field("throwItemForceZ", &PlayerScript::throwItemForceZ);
    t.op("GetHit", &PlayerScript::GetHit);
    t.op("SetRightHandHittingTrue", &PlayerScript::SetRightHandHittingTrue);
    t.op("SetRightHandHittingFalse", &PlayerScript::SetRightHandHittingFalse);
    t.op("SetLeftHandHittingTrue", &PlayerScript::SetLeftHandHittingTrue);
    t.op("SetLeftHandHittingFalse", &PlayerScript::SetLeftHandHittingFalse);
    t.op("SetRightFootHittingTrue", &PlayerScript::SetRightFootHittingTrue);
    t.op("SetRightFootHittingFalse", &PlayerScript::SetRightFootHittingFalse);
    t.op("SetLeftFootHittingTrue", &PlayerScript::SetLeftFootHittingTrue);
    t.op("SetLeftFootHittingFalse", &PlayerScript::SetLeftFootHittingFalse);
    t.op("CanGetHitTrue", &PlayerScript::CanGetHitTrue);
    t.op("CanGetHitFalse", &PlayerScript::CanGetHitFalse);
    t.op("DeadAnimPlayed", &PlayerScript::DeadAnimPlayed);
    t.op("ThrowItem", &PlayerScript::ThrowItem);
    t.op("AddThrowObjects", &PlayerScript::AddThrowObjects);
    // Registered as a routine and not as an operation, because it suspends between its steps.
    t.routine("StartSiren", &PlayerScript::StartSiren);
}

void PlayerScript::start()
{
    animator = gameObject().getComponent<Animator>();
    hm = gameObject().getComponent<HealthManager>();
    // Keeps the manager assigned by the scene when no object has this name, whereas the animator
    // and health above are replaced unconditionally.
    if (GameObject* gm = app().find(names::kGameManager)) gameManager = gm->getComponent<GameManager>();
}

void PlayerScript::GetHit(int damage)
{
    // While the flag is off the whole hit is dropped: no reaction, no damage, and a strike in
    // progress goes on.
    if (!canGetHit) return;
    // Being hit cancels any strike in progress.
    rightHandHitting = false;
    leftHandHitting = false;
    rightFootHitting = false;
    leftFootHitting = false;
    // Clearing the limb flags does not stop the animation that set them, so the attack and throw
    // states are cleared too before the reaction is triggered.
    if (Animator* a = animator.get()) {
        a->setBool(anim::kAttack1, false);
        a->setBool(anim::kAttack2, false);
        a->setBool(anim::kThrow, false);
        a->setTrigger(anim::kGetHit);
    }
    HealthManager* health = hm.get();
    if (!health) return;
    // A player already at zero still plays the reaction above but gets no more blood, damage or
    // sound.
    if (health->health > 0) {
        if (bloodParticle)
            app().instantiate(*bloodParticle, gameObject().transform().position() + kBloodOffset, Quat(1, 0, 0, 0));
        // Writing the field is enough: HealthManager notices the fall in its lateUpdate and
        // reports the blow.
        health->health -= damage;
        if (!getHitAudio.empty()) {
            // The upper bound is exclusive, so three clips give 0, 1 or 2. The list must not be
            // empty, hence the test above.
            const int pick = app().random().range(0, static_cast<int>(getHitAudio.size()));
            auto* source = gameObject().getComponent<AudioSource>();
            if (source && getHitAudio[static_cast<std::size_t>(pick)])
                source->PlayOneShot(getHitAudio[static_cast<std::size_t>(pick)]);
        }
    }
    // Tested after the damage, so the killing blow is handled in the same call. With 10 health and
    // 15 damage the value drops to -5 and is set to 0 here, which keeps other readers from seeing
    // a negative number.
    if (health->health <= 0) {
        health->health = 0;
        GameManager* gm = gameManager.get();
        // Once the level has ended, health still stops at 0, but the death state is not set and no
        // failure is requested.
        if (gm && !gm->ended) {
            if (Animator* a = animator.get()) a->setBool(anim::kDead, true);
            requestLevelEnd(gm, routines::kLevelFailed, levelend::kDelayPlayerDied, levelend::Requester::PlayerDied);
            app().log("Level Failed");
        }
    }
}

void PlayerScript::DeadAnimPlayed()
{
    // A separate flag from kDead, which GetHit sets when the dying begins.
    if (Animator* a = animator.get()) a->setBool(anim::kDeadAnimPlayed, true);
}

void PlayerScript::onTriggerEnter(Collider& other)
{
    GameManager* gm = gameManager.get();
    // Both volumes need the manager, for its ended flag as well as for the arrows or the alarm, so
    // without one they are ignored.
    if (!gm) return;
    const GameObject& volume = other.gameObject();
    if (volume.compareTag(tags::kTarget) && !gm->ended) {
        requestLevelEnd(gm, routines::kLevelComplete, levelend::kDelayPlayerReachedTarget,
                        levelend::Requester::PlayerReachedTarget);
        // Up to three arrows are hidden, and each may be missing. The player's own arrow may be
        // the same object as the manager's; switching it off twice changes nothing.
        GameObject* arrow3D = gm->arrow ? &gm->arrow->gameObject() : nullptr;
        GameObject* arrowFlat = gm->arrow2D ? &gm->arrow2D->gameObject() : nullptr;
        GameObject* own = arrow ? &arrow->gameObject() : nullptr;
        for (GameObject* a : {own, arrow3D, arrowFlat})
            if (a) a->setActive(false);
        app().log("Level Complete");
    } else if (volume.compareTag(tags::kLaser) && !gm->ended) {
        // The alarm's sound and lights are each optional, and a missing one does not prevent the
        // failure below.
        if (GameObject* s = gm->alarmSound.get()) s->setActive(true);
        if (GameObject* l = gm->alarmLights.get()) l->setActive(true);
        requestLevelEnd(gm, routines::kLevelFailed, levelend::kDelayPlayerTouchedLaser, levelend::Requester::PlayerTouchedLaser);
        app().log("Level Failed");
    }
}

// The boundary is a volume to stay inside, so leaving it is what fails the level.
void PlayerScript::onTriggerExit(Collider& other)
{
    // No ended test: the routine itself ignores a level that has already ended.
    if (!other.gameObject().compareTag(tags::kBoundary)) return;
    requestLevelEnd(gameManager.get(), routines::kLevelFailed, levelend::kDelayPlayerLeftBoundary,
                    levelend::Requester::PlayerLeftBoundary);
}

void PlayerScript::setThrowCounter(const std::string& text)
{
    GameManager* gm = gameManager.get();
    // The label is reached through manager, controller and counter object; if one link is missing,
    // the text stays as it was and the throw itself is unaffected.
    UIController* ui = gm ? gm->UIController.get() : nullptr;
    GameObject* counter = ui ? ui->totalshoes.get() : nullptr;
    if (Text* label = counter ? counter->getComponent<Text>() : nullptr) label->text = text;
}

void PlayerScript::setThrowButtonActive(bool on)
{
    GameManager* gm = gameManager.get();
    UIController* ui = gm ? gm->UIController.get() : nullptr;
    if (GameObject* button = ui ? ui->throwButton.get() : nullptr) button->setActive(on);
}

// Spends one item, updates the HUD and then launches the current template. The count is lowered
// before the template and spawn point are checked, so a call that finds nothing to throw still
// costs one.
void PlayerScript::ThrowItem()
{
    if (throwObjectsLeft <= 0) return;
    --throwObjectsLeft;
    setThrowCounter(std::to_string(throwObjectsLeft));
    // Going from 1 to 0 takes the button away; AddThrowObjects brings it back.
    if (throwObjectsLeft == 0) {
        setThrowButtonActive(false);
        setThrowCounter("0");
    }
    // An index outside the list, or a missing spawn point, throws nothing.
    if (currentThrowItemIndex < 0 || currentThrowItemIndex >= static_cast<int>(throwItems.size())) return;
    const TemplateRef& item = throwItems[static_cast<std::size_t>(currentThrowItemIndex)];
    GameObject* spawn = throwItemSpawnPosition.get();
    if (!item || !spawn) return;
    GameObject* thrown = app().instantiate(*item, spawn->transform().position(), Quat(1, 0, 0, 0));
    Body* body = thrown ? thrown->getComponent<Body>() : nullptr;
    // An item without a Body stays where it was spawned, with neither push nor spin.
    if (!body) return;
    // The Y part is straight up in world axes, and the Z part follows the view. With Y 200, Z 500
    // and a camera forward of (0, 0.6, 0.8), the force is (0, 500, 400), so looking up throws
    // higher. Without a main camera only the upward part remains.
    Vec3 force(0, throwItemForceY, 0);
    if (Camera* cam = app().mainCamera()) force += throwItemForceZ * cam->gameObject().transform().forward();
    body->addForce(force);
    body->addTorque(throwTorque(app().random()));
}

Vec3 PlayerScript::throwTorque(Random& rng)
{
    // Drawn into named values so that x, y and z take the random numbers in a fixed order; C++
    // leaves the order of constructor arguments open. Each value lies between 50 and 149.
    const int a = rng.range(kThrowTorqueMin, kThrowTorqueMax);
    const int b = rng.range(kThrowTorqueMin, kThrowTorqueMax);
    const int c = rng.range(kThrowTorqueMin, kThrowTorqueMax);
    return Vec3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
}

void PlayerScript::AddThrowObjects(int n)
{
    setThrowButtonActive(true);
    // The stock is capped: with 4 left, a maximum of 5 and 3 added, the result is 5 and the
    // surplus is lost.
    throwObjectsLeft = std::min(maxThrowObjects, throwObjectsLeft + n);
    setThrowCounter(std::to_string(throwObjectsLeft));
}

// Has no end of its own, so it runs until whatever started it is stopped. It overwrites the
// ambient light without remembering the earlier colour.
Routine PlayerScript::StartSiren()
{
    // Alternates the scene's light between red and white every second, for as long as it runs.
    for (;;) {
        // The wait comes first: the light turns red after 1 second, white after 2 and red again
        // after 3.
        co_await seconds(kSirenHalfPeriod);
        // The scene is fetched anew after each wait, because it may have changed or gone while the
        // routine was suspended.
        if (Scene* s = app().scene()) s->ambientLight = Color{1, 0, 0, 1};
        co_await seconds(kSirenHalfPeriod);
        if (Scene* s = app().scene()) s->ambientLight = Color{1, 1, 1, 1};
    }
}

} // namespace dt
