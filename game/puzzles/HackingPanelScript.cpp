/*
 * Runs a hack as a fill image that grows frame by frame. The trigger callbacks offer or withdraw
 * the button and clear progress when the player leaves. SetStartFilling arms the filling, update
 * adds to the image, and the image itself holds the progress, so a full image is what leads to
 * HackComplete. Completion applies the results and finally switches the panel's own object off.
 */
#include "game/puzzles/HackingPanelScript.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/LevelEnd.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"

namespace dt {

void HackingPanelScript::describe(TypeBuilder<HackingPanelScript>& t)
{
    t.summary("A hacking panel: its trigger volume shows interactButton to the \"Player\"; once SetStartFilling(true) "
              "switches filling on, hackingSplash fills at 0.5 per second while the player stays inside in the "
              "\"Grounded\" state (any other state empties it, leaving resets it). A full image completes the hack: "
              "objects switched on and off, hackedAudio, the arrow advanced, the level completed 2 s later when "
              "endLevel is set, and the panel switched off. A scene whose hackingSplash starts full is refused.");
    t.field("gameManager", &HackingPanelScript::gameManager);
    t.field("interactButton", &HackingPanelScript::interactButton);
    t.field("hackingSplash", &HackingPanelScript::hackingSplash);
    t.field("arrow", &HackingPanelScript::arrow);
    t.field("activateObjects", &HackingPanelScript::activateObjects);
    t.field("deactivateObjects", &HackingPanelScript::deactivateObjects);
    t.field("startFilling", &HackingPanelScript::startFilling);
    t.field("hacked", &HackingPanelScript::hacked);
    t.field("hackedAudio", &HackingPanelScript::hackedAudio);
    t.field("endLevel", &HackingPanelScript::endLevel);
    t.op("SetStartFilling", &HackingPanelScript::SetStartFilling);
    t.op("HackComplete", &HackingPanelScript::HackComplete);
}

// Progress moves only when the manager, its player and that player's Animator are all found; if
// one is missing the fill stays where it is. At 0.5 per second, a frame of 0.02 s adds 0.01.
// Leaving the grounded state empties the image but keeps startFilling on, so filling begins again
// from 0 on landing.
void HackingPanelScript::update()
{
    Image* splash = hackingSplash.get();
    if (startFilling && splash) {
        GameManager* gm = gameManager.get();
        GameObject* player = gm ? gm->player.get() : nullptr;
        if (Animator* a = player ? player->getComponent<Animator>() : nullptr) {
            if (a->isInState(anim::kGrounded))
                splash->setFillAmount(splash->fillAmount() + app().time().deltaTime() * kFillRate);
            else
                splash->setFillAmount(0);
        }
    }
    // The image keeps its fill within 0 to 1, so a full one reads exactly 1.
    if (!hacked && splash && splash->fillAmount() == 1.0f) {
        // Set before the call, so later frames cannot complete the same hack again.
        hacked = true;
        HackComplete();
    }
}

// Each call shows the button again, so one hidden elsewhere comes back while the player remains
// inside.
void HackingPanelScript::onTriggerStay(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    if (GameObject* button = interactButton.get()) button->setActive(true);
}

void HackingPanelScript::onTriggerExit(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    if (GameObject* button = interactButton.get()) button->setActive(false);
    // Clearing the flag means that coming back is not enough: SetStartFilling(true) has to be
    // called again.
    startFilling = false;
    if (Image* splash = hackingSplash.get()) splash->setFillAmount(0);
    stopHackingSound();
}

void HackingPanelScript::stopHackingSound()
{
    if (Image* splash = hackingSplash.get())
        if (auto* source = splash->gameObject().getComponent<AudioSource>()) source->Stop();
}

// Also registered as an operation, so it can run without a full image; every reference is
// therefore tested on its own and an unset one just skips its step.
void HackingPanelScript::HackComplete()
{
    if (GameObject* button = interactButton.get()) button->setActive(false);
    for (const Ref<GameObject>& o : activateObjects)
        if (GameObject* g = o.get()) g->setActive(true);
    for (const Ref<GameObject>& o : deactivateObjects)
        if (GameObject* g = o.get()) g->setActive(false);
    if (Image* splash = hackingSplash.get()) {
        if (auto* source = splash->gameObject().getComponent<AudioSource>()) {
            // Stopping comes first, so that it ends the sound already playing and not the
            // completion clip.
            source->Stop();
            if (hackedAudio) source->PlayOneShot(hackedAudio);
        }
        splash->setFillAmount(0);
    }
    startFilling = false;
    if (LookAt* a = arrow.get()) {
        a->gameObject().setActive(true);
        a->IncrementTarget();
    }
    if (endLevel)
        if (GameManager* gm = gameManager.get())
            requestLevelEnd(gm, routines::kLevelComplete, levelend::kDelayHackComplete, levelend::Requester::HackComplete);
    // Kept last, after the level end has been requested from the manager, since this turns off the
    // object that this component sits on.
    gameObject().setActive(false);
}

} // namespace dt
