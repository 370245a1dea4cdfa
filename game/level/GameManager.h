#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace dt {

class AudioSource;
class LookAt;
class LookAt2D;
class Text;
class UIController;

// The state of the level in progress: whether it has ended, the level clock, the completion
// counters, the objective line, the crowd panic and the alerting of waiting enemies. Every ending
// of a level goes through LevelComplete or LevelFailed; the first one started wins.
class GameManager : public Component {
public:
    static constexpr std::string_view kTypeName = "GameManager";
    static void describe(TypeBuilder<GameManager>& t);

    // The speed of an alerted enemy's navigation agent.
    static constexpr float kAlertedEnemySpeed = 2.0f;
    static constexpr float kMainCameraFarClip = 100.0f;
    // The second of the clock in which the low-time tick starts (0:22).
    static constexpr int kTickSecond = 22;
    static constexpr float kDisableAllAudioDelay = 3.0f;

    Ref<::dt::UIController> UIController;
    Ref<GameObject> player;
    Ref<GameObject> alarmSound;
    Ref<GameObject> crowdPanicSound;
    Ref<GameObject> alarmLights;
    Ref<GameObject> timerTickSound;
    bool explode = false;
    Ref<GameObject> explosion;
    Ref<Text> timerText;
    float Level_clockTime = 0;
    bool allowTimer = false;
    std::vector<Ref<AudioSource>> audioToDisable;
    bool ended = false;
    int levelEnemies = 0;
    int enemiesDefeated = 0;
    bool completeIfEnemiesDefeated = false;
    Ref<LookAt> arrow;       // the 3D waypoint arrow
    Ref<LookAt2D> arrow2D;   // the 2D waypoint arrow
    bool itemCollectionLevel = false;
    int totalItemsToCollect = 0;
    int itemsCollected = 0;
    std::vector<Ref<GameObject>> pedestrians;
    bool crowdPanicking = false;
    int defaultPanicCooldownTime = 10;
    int panicCooldownTime = 10;
    std::vector<Ref<GameObject>> enemiesToAlert;
    bool enemiesAlerted = false;
    Ref<Text> objective;
    std::vector<std::string> objective_all;
    int objnumber = 0;
    std::vector<Ref<GameObject>> totalEnemies;

    bool timeLowSoundStarted() const { return timeLowSoundStarted_; }
    bool exploded() const { return exploded_; }

    void start() override;
    void update() override;

    Routine LevelComplete(float delayTime);
    Routine LevelFailed(float delayTime);
    void LevelTimer();
    void objChange();
    void CapsuleCchange(float radus);
    Routine GetPedestrians();
    void CrowdPanic();
    Routine CrowdPanicCountdown();
    void ResetCrowdPanic();
    void AlertEnemies();
    void DisableAudio();
    Routine DisableAllAudio();

    // The clock as the HUD shows it: whole minutes and seconds, two digits each ("01:05").
    static std::string clockText(float seconds);

private:
    // Steps 1 and 2 of an ending; false when the level has already ended.
    bool beginEnding(bool complete);
    void finishEnding(bool complete);

    bool timeLowSoundStarted_ = false;
    bool exploded_ = false;
};

} // namespace dt
