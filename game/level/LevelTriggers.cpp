/*
 * Trigger volumes that react to tagged colliders: one plays the end of the game, two ask for a
 * level ending and one advances the objective. Each handler tests the tag first and then passes
 * over any object or component it cannot find. The level endings go through requestLevelEnd, which
 * hands the delay to a routine of the game manager, whereas win runs its two waits as routines of
 * its own.
 */
#include "game/level/LevelTriggers.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/core/Scenes.h"
#include "game/core/Tags.h"
#include "game/level/GameManager.h"
#include "game/level/LevelHelpers.h"
#include "game/level/UIController.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/PanelTween.h"

namespace dt {

void win::describe(TypeBuilder<win>& t)
{
    t.summary("The game's closing sequence, when the \"Player\" leaves the volume: showcontinue is shown and "
              "the HUD hidden at once, the fade toggles and showcontinue hides 2.5 s later, and the main menu "
              "loads 10 s later (scaled time). Each exit starts both waits again.");
    t.field("showcontinue", &win::showcontinue);
    t.field("fade", &win::fade);
    t.routine("fade_black", &win::fade_black);
    t.routine("mainmenu", &win::mainmenu);
}

void win::onTriggerExit(Collider& other)
{
    // Both waits start from the same exit, so they overlap: with 2.5 s and 10 s the menu loads 7.5
    // s after the fade toggles, not 10 s after it.
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    startRoutine("fade_black");
    startRoutine("mainmenu");
    if (GameObject* s = showcontinue.get()) s->setActive(true);
    if (GameObject* uiObject = app().find(names::kUIController))
        if (auto* ui = uiObject->getComponent<UIController>())
            if (GameObject* hud = ui->InGameUI.get()) hud->setActive(false);
}

Routine win::fade_black()
{
    co_await seconds(kFadeDelay);
    // The references are read after the wait, so the step acts on what they hold at that moment.
    if (GameObject* f = fade.get())
        if (auto* tween = f->getComponent<PanelTween>()) tween->Toggle();
    if (GameObject* s = showcontinue.get()) s->setActive(false);
}

Routine win::mainmenu()
{
    co_await seconds(levelend::kWinMainMenuDelay);
    app().loadScene(scenes::kMainMenu);
}

void endgame::describe(TypeBuilder<endgame>& t)
{
    t.summary("An end volume: an \"Enemy\" entering fails the level after 1 s; the \"Player\" entering completes "
              "it after 0.5 s and deactivates every active \"Enemy\".");
}

void endgame::onTriggerEnter(Collider& other)
{
    const GameObject& who = other.gameObject();
    if (who.compareTag(tags::kEnemy)) {
        requestLevelEnd(findGameManager(app()), routines::kLevelFailed, levelend::kDelayEndgameEnemyEnters,
                        levelend::Requester::EndgameEnemyEnters);
    } else if (who.compareTag(tags::kPlayer)) {
        requestLevelEnd(findGameManager(app()), routines::kLevelComplete, levelend::kDelayEndgamePlayerEnters,
                        levelend::Requester::EndgamePlayerEnters);
        // Runs at once rather than after the completion delay, so the enemies are already gone
        // while the 0.5 s still runs.
        for (GameObject* enemy : app().findAllWithTag(tags::kEnemy)) enemy->setActive(false);
    }
}

void nexttoplayer::describe(TypeBuilder<nexttoplayer>& t)
{
    t.summary("Each \"Player\" entry stops the player (ismove false, h and v 0) and shows textshow; the entry "
              "that brings enter to exactly 2 completes the level after 2 s.");
    t.field("textshow", &nexttoplayer::textshow);
    t.field("enter", &nexttoplayer::enter);
}

void nexttoplayer::onTriggerEnter(Collider& other)
{
    GameObject& who = other.gameObject();
    if (!who.compareTag(tags::kPlayer)) return;
    if (auto* control = who.getComponent<ThirdPersonUserControl>()) {
        // Clearing the flag alone would leave the last h and v stored in the control, so both are
        // zeroed with it.
        control->ismove = false;
        control->h = 0;
        control->v = 0;
    }
    if (GameObject* text = textshow.get()) text->setActive(true);
    ++enter;
    // Equality lets a single entry make the request: counting from 0, the 2nd entry completes the
    // level, while the 1st and 3rd just stop the player and show the text.
    if (enter == levelend::kNexttoplayerEntriesToComplete)
        requestLevelEnd(findGameManager(app()), routines::kLevelComplete, levelend::kDelayNexttoplayerEntries,
                        levelend::Requester::NexttoplayerEntries);
}

void objchange::describe(TypeBuilder<objchange>& t)
{
    t.summary("On the first entry of the \"Player\" or the \"PlayerCar\": destroys its own object, then calls the "
              "game manager's objChange, so each volume advances the objective once.");
}

void objchange::onTriggerEnter(Collider& other)
{
    const GameObject& who = other.gameObject();
    // UIController::EnableCar gives the driven car the second tag, so the objective also advances
    // when the player arrives by car.
    if (!who.compareTag(tags::kPlayer) && !who.compareTag(tags::kPlayerCar)) return;
    // Gone before the call: a second collider in the same step finds a marked object and no hooks.
    app().destroy(&gameObject());
    // Still reaches app() after destroy, which relies on destroy marking the object instead of
    // freeing it on the spot.
    if (GameManager* gm = findGameManager(app())) gm->objChange();
}

} // namespace dt
