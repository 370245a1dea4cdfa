#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

class GameManager;
class miniCameraScript;

// The number (1 to 3) of the character under control, one value for the whole game.
struct CharacterNumber {
    int value = 0;
};

// The in-level user interface: start, briefing, pause and result panels, the on-foot and car HUDs,
// the minimap target and the scene changes out of a level. It owns the global time scale while a
// level runs, and at the two result moments stores progress, sends analytics and asks for an
// interstitial.
class UIController : public Component {
public:
    static constexpr std::string_view kTypeName = "UIController";
    static void describe(TypeBuilder<UIController>& t);

    // Linear drag of a car the player leaves, so that it rolls to a stop.
    static constexpr float kParkedCarDrag = 10.0f;
    // Capsule radius of the enemies while the player is on foot.
    static constexpr float kOnFootEnemyRadius = 0.3f;

    Ref<GameManager> gameManager;
    float setTimeScale = 1;
    Ref<GameObject> InGameUI;
    Ref<GameObject> PausePanel;
    Ref<GameObject> LevelCompleteP;
    Ref<GameObject> LevelFailedP;
    Ref<GameObject> briefPanel;
    Ref<GameObject> levelStartPanel;
    Ref<GameObject> loading;
    Ref<GameObject> throwButton;
    Ref<GameObject> totalshoes;
    Ref<miniCameraScript> minimap;
    Ref<GameObject> car;
    Ref<GameObject> TP_HUD;
    Ref<GameObject> car_HUD;
    Ref<GameObject> cam;

    // Shared by every instance (the App keeps it); written by the character switch.
    int characternumber() const;

    void start() override;

    void StartLevel();
    void StartLevelsub();
    void HintOk();
    void PauseGame();
    void ResumeGame();
    void Restart();
    void BackToMM();
    void LoadNextLevel();
    void LoadSpecificLevel(int n);
    void LevelComlete();
    void LevelFailed();
    void ShowLockpickHint(GameObject* panel);
    void LockpickHintOK(GameObject* panel);
    void DisableGameobject(GameObject* go);
    void EnableGameobject(GameObject* go);
    void FireButton();
    void EnableCar();
    void maptransformChange();
    void DisableCar();
    void EnableCarScripts();
    void DisableCarScripts();
    void ChangeCam();

private:
    void click();
    void timeScale(double scale);
    void gamePlayEvent(std::string_view value);
    void setListener(bool on);
    void showMinimap(bool on);
    // An interstitial at `placement` after `logLine`, unless adverts are off or no ad manager exists.
    void requestInterstitial(int placement, std::string_view logLine);
    void setCarScriptsEnabled(bool on);
};

} // namespace dt
