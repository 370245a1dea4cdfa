/*
 * Drives a level's user interface: its operations switch panels and HUDs, set the global time
 * scale, and pass events on to analytics, stored settings and the advert component. Pausing, hints
 * and results stop the level with a scale of 0, and a later operation has to set it back to 1.
 * Getting into a car and out of it is a pair of operations on the shared car and cam references,
 * exchanging HUDs, tag, scripts and camera. Empty references are passed over, so the remaining
 * steps of an operation still run.
 */
#include "game/level/UIController.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/GameComponents.h"
#include "game/ads/AdsInstance.h"
#include "game/core/AdPlacements.h"
#include "game/core/Analytics.h"
#include "game/core/Names.h"
#include "game/core/PrefsKeys.h"
#include "game/core/Progress.h"
#include "game/core/Scenes.h"
#include "game/core/Tags.h"
#include "game/hud/miniCameraScript.h"
#include "game/level/GameManager.h"
#include "game/player/WeaponManagerScript.h"
#include "game/vehicles/CarAIScript.h"
#include "platform/Cameras.h"
#include "engine/Services.h"
#include "engine/SettingsStore.h"
#include "platform/TrafficDriver.h"

namespace dt {

namespace {
void setActive(const Ref<GameObject>& o, bool on)
{
    if (GameObject* p = o.get()) p->setActive(on);
}
} // namespace

void UIController::describe(TypeBuilder<UIController>& t)
{
    t.summary("The in-level UI: start, briefing, pause and result panels, on-foot and car HUDs, the minimap "
              "target and the scene changes out of a level; owns the time scale, stores \"LevelsUnlocked\" on "
              "completion, sends the \"GamePlay\" analytics and requests the pause, complete and fail "
              "interstitials.");
    t.field("gameManager", &UIController::gameManager);
    t.field("setTimeScale", &UIController::setTimeScale);
    t.field("InGameUI", &UIController::InGameUI);
    t.field("PausePanel", &UIController::PausePanel);
    t.field("LevelCompleteP", &UIController::LevelCompleteP);
    t.field("LevelFailedP", &UIController::LevelFailedP);
    t.field("briefPanel", &UIController::briefPanel);
    t.field("levelStartPanel", &UIController::levelStartPanel);
    t.field("loading", &UIController::loading);
    t.field("throwButton", &UIController::throwButton);
    t.field("totalshoes", &UIController::totalshoes);
    t.field("minimap", &UIController::minimap);
    t.field("car", &UIController::car);
    t.property("characternumber", &UIController::characternumber);
    t.field("TP_HUD", &UIController::TP_HUD);
    t.field("car_HUD", &UIController::car_HUD);
    t.field("cam", &UIController::cam);
    t.op("StartLevel", &UIController::StartLevel);
    t.op("StartLevelsub", &UIController::StartLevelsub);
    t.op("HintOk", &UIController::HintOk);
    t.op("PauseGame", &UIController::PauseGame);
    t.op("ResumeGame", &UIController::ResumeGame);
    t.op("Restart", &UIController::Restart);
    t.op("BackToMM", &UIController::BackToMM);
    t.op("LoadNextLevel", &UIController::LoadNextLevel);
    t.op("LoadSpecificLevel", &UIController::LoadSpecificLevel);
    t.op("LevelComlete", &UIController::LevelComlete);
    t.op("LevelFailed", &UIController::LevelFailed);
    t.op("ShowLockpickHint", &UIController::ShowLockpickHint);
    t.op("LockpickHintOK", &UIController::LockpickHintOK);
    t.op("DisableGameobject", &UIController::DisableGameobject);
    t.op("EnableGameobject", &UIController::EnableGameobject);
    t.op("FireButton", &UIController::FireButton);
    t.op("EnableCar", &UIController::EnableCar);
    t.op("maptransformChange", &UIController::maptransformChange);
    t.op("DisableCar", &UIController::DisableCar);
    t.op("EnableCarScripts", &UIController::EnableCarScripts);
    t.op("DisableCarScripts", &UIController::DisableCarScripts);
    t.op("ChangeCam", &UIController::ChangeCam);
}

int UIController::characternumber() const
{
    return app().shared<CharacterNumber>().value;
}

void UIController::start()
{
    // With setTimeScale at 0 the level stands still until an operation such as StartLevel sets 1.
    timeScale(setTimeScale);
    // A found object replaces the minimap reference, with null if it lacks the script; when none
    // is found, the field keeps its value.
    if (GameObject* mini = app().find(names::kMiniMapCamera)) minimap = mini->getComponent<miniCameraScript>();
}

// ---------------------------------------------------------------------------------------------
// Small steps.

void UIController::click()
{
    if (auto* source = gameObject().getComponent<AudioSource>()) source->Play();
}

void UIController::timeScale(double scale)
{
    // The scale belongs to the App's clock, so it acts on the whole game and outlasts this
    // component's scene.
    app().time().setTimeScale(scale);
}

void UIController::gamePlayEvent(std::string_view value)
{
    app().analytics().customEvent(analytics::kEventName, {{std::string(analytics::kGamePlay), std::string(value)}});
}

void UIController::setListener(bool on)
{
    // Only this scene's listener: a pause panel's scene change must not carry the silence along.
    if (GameObject* camObject = app().findWithTag(tags::kMainCamera))
        if (auto* listener = camObject->getComponent<AudioListener>()) listener->setEnabled(on);
}

void UIController::showMinimap(bool on)
{
    if (miniCameraScript* mini = minimap.get()) mini->gameObject().setActive(on);
}

void UIController::requestInterstitial(int placement, std::string_view logLine)
{
    // Any stored value other than 0 turns interstitials off; a missing entry reads as 0 and leaves
    // them on.
    if (app().prefs().getInt(prefs::kShowAds, 0) != 0) return;
    InterstitialRequests* ads = adsInstance(app());
    if (!ads) return;
    app().log(logLine);
    ads->ShowInterstitial(placement);
}

// ---------------------------------------------------------------------------------------------
// Panels.

void UIController::StartLevel()
{
    click();
    timeScale(1);
    setActive(InGameUI, true);
    setActive(levelStartPanel, false);
}

// Passes through the paused state and out again in one call, ending with time running, the HUD
// shown and the pause panel hidden. Unlike PauseGame and ResumeGame it leaves the listener, the
// minimap, analytics and adverts alone.
void UIController::StartLevelsub()
{
    timeScale(0);
    setActive(InGameUI, false);
    setActive(PausePanel, true);
    timeScale(1);
    setActive(InGameUI, true);
    setActive(PausePanel, false);
}

void UIController::HintOk()
{
    click();
    setActive(briefPanel, false);
}

// Time scale, listener, HUD, panel and minimap each have their counterpart in ResumeGame, so a new
// step here usually needs one there. Restart and BackToMM leave the pause by another way and put
// back the time scale alone, since the rest belongs to the scene being left.
void UIController::PauseGame()
{
    click();
    gamePlayEvent(analytics::kPauseClickedStart);
    timeScale(0);
    setListener(false);
    setActive(InGameUI, false);
    setActive(PausePanel, true);
    showMinimap(false);
    requestInterstitial(static_cast<int>(AdScene::Pause), ads::kPauseLog);
}

void UIController::ResumeGame()
{
    click();
    timeScale(1);
    setListener(true);
    setActive(InGameUI, true);
    setActive(PausePanel, false);
    showMinimap(true);
    gamePlayEvent(analytics::kPauseClickedEnd);
}

// ---------------------------------------------------------------------------------------------
// Scene changes: each but LoadSpecificLevel leaves the next scene unpaused.

void UIController::Restart()
{
    setActive(loading, true);
    click();
    // Without this the 0 set by a pause or result panel would still hold while the scene is loaded
    // again.
    timeScale(1);
    app().loadScene(app().sceneIndex());
}

void UIController::BackToMM()
{
    gamePlayEvent(analytics::kBackButtonClicked);
    click();
    timeScale(1);
    app().loadScene(scenes::kMainMenu);
}

void UIController::LoadNextLevel()
{
    timeScale(1);
    gamePlayEvent(analytics::kLevelCompleteEnd);
    setActive(loading, true);
    // Worked out from the running scene's index and not from the stored progress, so replaying an
    // early level leads on to the one after it.
    app().loadScene(progress::levelAfter(app().sceneIndex()));
}

// The number is passed on unchanged as a scene index, so it counts in the same way as
// sceneIndex(). The time scale stays as it is: a caller that has stopped time takes the 0 along.
void UIController::LoadSpecificLevel(int n)
{
    setActive(loading, true);
    app().loadScene(n);
}

// ---------------------------------------------------------------------------------------------
// Results.

void UIController::LevelComlete()
{
    const int current = app().sceneIndex();
    const int stored = app().prefs().getInt(prefs::kLevelsUnlocked, prefs::kLevelsUnlockedDefault);
    // The result is optional, and the setting is written just when it holds a value; otherwise the
    // stored progress stays as it was.
    if (auto next = progress::levelsUnlockedAfterCompleting(current, stored))
        app().prefs().setInt(prefs::kLevelsUnlocked, *next);
    setActive(LevelCompleteP, true);
    setActive(InGameUI, false);
    gamePlayEvent(analytics::kLevelCompleteStart);
    // From here on, waits in scaled time stand still until an operation such as LoadNextLevel or
    // Restart sets the scale to 1.
    timeScale(0);
    requestInterstitial(static_cast<int>(AdScene::Complete), ads::kCompleteLog);
    showMinimap(false);
}

// Mirrors LevelComlete but leaves the stored progress untouched, so a failed level unlocks
// nothing.
void UIController::LevelFailed()
{
    setActive(LevelFailedP, true);
    setActive(InGameUI, false);
    timeScale(0);
    requestInterstitial(static_cast<int>(AdScene::Fail), ads::kFailLog);
    gamePlayEvent(analytics::kLevelFailed);
    showMinimap(false);
}

// ---------------------------------------------------------------------------------------------
// Hints and small operations.

void UIController::ShowLockpickHint(GameObject* panel)
{
    // Time stops even when no panel is given, so each call needs a later LockpickHintOK or another
    // operation that restarts it.
    timeScale(0);
    if (panel) panel->setActive(true);
}

void UIController::LockpickHintOK(GameObject* panel)
{
    timeScale(1);
    if (panel) panel->setActive(false);
}

void UIController::DisableGameobject(GameObject* go)
{
    if (go) go->setActive(false);
}

void UIController::EnableGameobject(GameObject* go)
{
    if (go) go->setActive(true);
}

void UIController::FireButton()
{
    // Looked up at each press instead of being kept, so the call goes to the object that is found
    // under that name at the time.
    if (GameObject* tpc = app().find(names::kThirdPersonController))
        if (auto* weapons = tpc->getComponent<WeaponManagerScript>()) weapons->FireButton();
}

// ---------------------------------------------------------------------------------------------
// The car.

void UIController::maptransformChange()
{
    // EnableCar does not move the minimap target, so following the car needs this separate call;
    // DisableCar points the minimap back at the player.
    if (miniCameraScript* mini = minimap.get()) mini->MiniMapTarget = car;
}

void UIController::EnableCar()
{
    setActive(TP_HUD, false);
    setActive(car_HUD, true);
    GameObject* c = car.get();
    // The HUDs have changed by now even if no car is set; the steps below need one.
    if (!c) return;
    // Has to come before EnableCarScripts, which leaves the AI disabled: the enabled() test would
    // then fail and CarStolen would be skipped.
    if (auto* ai = c->getComponent<CarAIScript>(); ai && ai->enabled()) ai->CarStolen();
    EnableCarScripts();
    // This tag is what lets an objchange volume accept the car in place of the player.
    c->setTag(std::string(tags::kPlayerCar));
    if (GameObject* camObject = cam.get())
        if (auto* carCam = camObject->getComponent<CarCamera>()) {
            // The target is set before the camera is enabled, so it does not start out on an older
            // one.
            carCam->target = c;
            carCam->setEnabled(true);
        }
}

void UIController::setCarScriptsEnabled(bool on)
{
    GameObject* c = car.get();
    if (!c) return;
    // A driven car gets drag 0 and a parked one 10; this happens even if the car has no scripts to
    // switch.
    if (auto* body = c->getComponent<Body>()) body->drag = on ? 0.0f : kParkedCarDrag;
    // Collected first and switched afterwards, so that a script reacting to setEnabled cannot
    // disturb the loop by changing the component list. Components already marked as destroyed are
    // left out.
    std::vector<Component*> scripts;
    for (const auto& comp : c->components())
        if (!comp->isDestroyed() && isScriptComponent(*comp)) scripts.push_back(comp.get());
    for (Component* s : scripts) s->setEnabled(on);
}

void UIController::EnableCarScripts()
{
    // Must come first: it enables the car's scripts without distinction, and would turn the two
    // switched off below back on if it ran after them.
    setCarScriptsEnabled(true);
    // A stolen traffic car is driven by the player alone.
    if (GameObject* c = car.get()) {
        if (auto* driver = c->getComponent<TrafficDriver>()) driver->setEnabled(false);
        if (auto* ai = c->getComponent<CarAIScript>()) ai->setEnabled(false);
    }
}

void UIController::DisableCarScripts()
{
    setCarScriptsEnabled(false);
}

void UIController::DisableCar()
{
    setActive(car_HUD, false);
    setActive(TP_HUD, true);
    DisableCarScripts();
    GameManager* gm = gameManager.get();
    GameObject* p = gm ? gm->player.get() : nullptr;
    if (p) {
        // Detached before being activated, so the player is no longer tied to the car's transform
        // when it becomes active.
        p->transform().setParent(nullptr);
        p->setActive(true);
    }
    if (gm) gm->CapsuleCchange(kOnFootEnemyRadius);
    // Without a manager or a player this is null, so the minimap loses its target instead of
    // staying on the car.
    if (miniCameraScript* mini = minimap.get()) mini->MiniMapTarget = p;
    // Takes back the tag given in EnableCar, so volumes that look for the driven car ignore the
    // parked one.
    if (GameObject* c = car.get()) c->setTag(std::string(tags::kCar));
    if (GameObject* camObject = cam.get())
        if (auto* carCam = camObject->getComponent<CarCamera>()) carCam->setEnabled(false);
}

// Flips each camera's own state instead of choosing one. With the follow camera on and the car
// camera off, one call swaps them and a second swaps them back; if both are in the same state they
// stay alike, so the swap depends on just one being on beforehand.
void UIController::ChangeCam()
{
    GameObject* camObject = cam.get();
    if (!camObject) return;
    if (auto* carCam = camObject->getComponent<CarCamera>()) carCam->setEnabled(!carCam->enabled());
    if (auto* follow = camObject->getComponent<FollowCamera>()) follow->setEnabled(!follow->enabled());
}

} // namespace dt
