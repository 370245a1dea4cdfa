/*
 * Runs a level from its first frame to its ending. Each update checks the item goal and then the
 * clock, and either can ask for an ending. The two ending routines share a begin step, which
 * claims the ended flag and stops the clock, and a finish step after the delay, which tells the
 * UI, mutes the listed audio and clears the player's ismove. Beside that, the pedestrians gathered
 * shortly after start feed the crowd panic, whose countdown routine restarts itself until it
 * resets the crowd.
 */
#include "game/level/GameManager.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/LevelEnd.h"
#include "game/core/Names.h"
#include "game/core/Routines.h"
#include "game/core/Tags.h"
#include "game/crowd/NPCScript2.h"
#include "game/enemies/EnemyAI.h"
#include "game/hud/LookAt.h"
#include "game/level/LevelHelpers.h"
#include "game/level/UIController.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/PanelTween.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace dt {

void GameManager::describe(TypeBuilder<GameManager>& t)
{
    t.summary("The level in progress: ended, the level clock with its low-time tick and time-out, the completion "
              "counters, the objective line, the pedestrians hidden 2 s after start, the crowd panic, the alert "
              "of waiting enemies, and the ending routines LevelComplete and LevelFailed (delay in seconds; the "
              "first one started wins).");
    t.field("UIController", &GameManager::UIController);
    t.field("player", &GameManager::player);
    t.field("alarmSound", &GameManager::alarmSound);
    t.field("crowdPanicSound", &GameManager::crowdPanicSound);
    t.field("alarmLights", &GameManager::alarmLights);
    t.property("timeLowSoundStarted", &GameManager::timeLowSoundStarted);
    t.field("timerTickSound", &GameManager::timerTickSound);
    t.field("explode", &GameManager::explode);
    t.field("explosion", &GameManager::explosion);
    t.property("exploded", &GameManager::exploded);
    t.field("timerText", &GameManager::timerText);
    t.field("Level_clockTime", &GameManager::Level_clockTime);
    t.field("allowTimer", &GameManager::allowTimer);
    t.field("audioToDisable", &GameManager::audioToDisable);
    t.field("ended", &GameManager::ended);
    t.field("levelEnemies", &GameManager::levelEnemies);
    t.field("enemiesDefeated", &GameManager::enemiesDefeated);
    t.field("completeIfEnemiesDefeated", &GameManager::completeIfEnemiesDefeated);
    t.field("arrow", &GameManager::arrow);
    t.field("arrow2D", &GameManager::arrow2D);
    t.field("itemCollectionLevel", &GameManager::itemCollectionLevel);
    t.field("totalItemsToCollect", &GameManager::totalItemsToCollect);
    t.field("itemsCollected", &GameManager::itemsCollected);
    t.field("pedestrians", &GameManager::pedestrians);
    t.field("crowdPanicking", &GameManager::crowdPanicking);
    t.field("defaultPanicCooldownTime", &GameManager::defaultPanicCooldownTime);
    t.field("panicCooldownTime", &GameManager::panicCooldownTime);
    t.field("enemiesToAlert", &GameManager::enemiesToAlert);
    t.field("enemiesAlerted", &GameManager::enemiesAlerted);
    t.field("objective", &GameManager::objective);
    t.field("objective_all", &GameManager::objective_all);
    t.field("objnumber", &GameManager::objnumber);
    t.field("totalEnemies", &GameManager::totalEnemies);
    t.routine(std::string(routines::kLevelComplete), &GameManager::LevelComplete);
    t.routine(std::string(routines::kLevelFailed), &GameManager::LevelFailed);
    t.op("LevelTimer", &GameManager::LevelTimer);
    t.op("objChange", &GameManager::objChange);
    t.op("CapsuleCchange", &GameManager::CapsuleCchange);
    t.routine(std::string(routines::kGetPedestrians), &GameManager::GetPedestrians);
    t.op("CrowdPanic", &GameManager::CrowdPanic);
    t.routine(std::string(routines::kCrowdPanicCountdown), &GameManager::CrowdPanicCountdown);
    t.op("ResetCrowdPanic", &GameManager::ResetCrowdPanic);
    t.op("AlertEnemies", &GameManager::AlertEnemies);
    t.op("DisableAudio", &GameManager::DisableAudio);
    t.routine("DisableAllAudio", &GameManager::DisableAllAudio);
}

void GameManager::start()
{
    // ended is also a scene field; clearing it here means a saved true can't block the first
    // ending.
    ended = false;
    timeLowSoundStarted_ = false;
    if (GameObject* camObject = app().find(names::kMainCameraObject))
        if (auto* cam = camObject->getComponent<Camera>()) cam->farClipPlane = kMainCameraFarClip;
    startRoutine(routines::kGetPedestrians);
}

void GameManager::update()
{
    // Stands before the allowTimer return so that it also works in a level without a clock. The
    // test is for equality: with a total of 5, the ending is asked for while the counter reads
    // exactly 5.
    if (itemCollectionLevel && !ended && totalItemsToCollect == itemsCollected)
        requestLevelEnd(this, routines::kLevelComplete, levelend::kDelayAllItemsCollected,
                        levelend::Requester::AllItemsCollected);
    if (!allowTimer) return;
    LevelTimer();
    if (Level_clockTime < levelend::kClockRunOutBelow) {
        if (explode && !exploded_) {
            if (GameObject* e = explosion.get()) e->setActive(true);
            exploded_ = true;
        }
        if (!ended) requestLevelEnd(this, routines::kLevelFailed, levelend::kDelayClockRanOut, levelend::Requester::ClockRanOut);
        if (GameObject* tick = timerTickSound.get()) tick->setActive(false);
        // Without this the block would run again next frame; beginEnding also clears the flag, but
        // only when an ending begins.
        allowTimer = false;
    }
}

namespace {

// Whole seconds toward zero; a clock beyond what an int holds (a scene may set any float) counts
// as the largest.
int wholeSeconds(float seconds)
{
    // Converting NaN or an out-of-range float to int is undefined in C++, hence the checks before
    // the cast. NaN compares false with both limits, so it needs its own test; the upper limit is
    // 2^31 because INT_MAX itself has no exact float.
    if (std::isnan(seconds)) return 0;
    if (seconds >= 2147483648.0f) return INT_MAX;
    if (seconds <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(seconds);
}

} // namespace

namespace {

// At least two digits, with the sign in front of them: -1 is "-01".
std::string twoDigits(long long n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02lld", n < 0 ? "-" : "", n < 0 ? -n : n);
    return buf;
}

} // namespace

std::string GameManager::clockText(float seconds)
{
    // 65.9 gives 65, then 65 / 60 = 1 and 65 % 60 = 5: "01:05". There is no hour part, so 6000
    // seconds reads "100:00".
    const long long s = wholeSeconds(seconds);
    return twoDigits(s / 60) + ":" + twoDigits(s % 60);
}

void GameManager::LevelTimer()
{
    // The clock stops falling once it is at or below 0, so the last step can leave it slightly
    // negative; a rest such as -0.01 still shows as "00:00".
    if (Level_clockTime > 0) Level_clockTime -= app().time().deltaTime();
    const int s = wholeSeconds(Level_clockTime);
    // True while the clock reads from 22 up to just under 23 seconds; the flag turns those many
    // frames into one start. A clock that begins below 22 doesn't start the tick.
    if (s / 60 == 0 && s % 60 == kTickSecond && !timeLowSoundStarted_) {
        timeLowSoundStarted_ = true;
        if (GameObject* tick = timerTickSound.get()) tick->setActive(true);
    }
    if (Text* text = timerText.get()) text->text = clockText(Level_clockTime);
}

bool GameManager::beginEnding(bool complete)
{
    if (ended) return false;
    if (complete) app().log("LevelCompleeeeete");
    // Claimed before the caller's delay, not after it, so a second ending started during the wait
    // gets false and stops. Clearing allowTimer freezes the clock as well, so it can't run out
    // meanwhile.
    ended = true;
    allowTimer = false;
    return true;
}

void GameManager::finishEnding(bool complete)
{
    if (::dt::UIController* ui = UIController.get()) {
        if (complete) ui->LevelComlete();
        else ui->LevelFailed();
    }
    DisableAudio();
    if (GameObject* p = player.get())
        if (auto* control = p->getComponent<ThirdPersonUserControl>()) control->ismove = false;
}

Routine GameManager::LevelComplete(float delayTime)
{
    if (!beginEnding(true)) co_return;
    co_await seconds(delayTime);
    finishEnding(true);
}

Routine GameManager::LevelFailed(float delayTime)
{
    if (!beginEnding(false)) co_return;
    co_await seconds(delayTime);
    finishEnding(false);
}

void GameManager::objChange()
{
    Text* label = objective.get();
    if (label)
        if (auto* tween = label->gameObject().getComponent<PanelTween>()) tween->Toggle();
    // The number advances even without a label or past the list. Starting from 0, the first call
    // shows entry 1, so entry 0 isn't written here; with three entries the third call reaches 3
    // and changes no text.
    ++objnumber;
    // Past the last entry the label keeps its text.
    if (label && objnumber >= 0 && static_cast<std::size_t>(objnumber) < objective_all.size())
        label->text = objective_all[static_cast<std::size_t>(objnumber)];
}

void GameManager::CapsuleCchange(float radus)
{
    for (const auto& ref : totalEnemies) {
        GameObject* enemy = ref.get();
        if (!enemy) continue;
        if (auto* capsule = enemy->getComponent<CapsuleCollider>()) {
            capsule->radius = radus;
            capsule->isTrigger = true;
        }
    }
}

Routine GameManager::GetPedestrians()
{
    // Pedestrians are collected only after this wait, so a panic before then reaches just those
    // the scene listed.
    co_await seconds(routines::kGetPedestriansDelay);
    for (GameObject* npc : app().findAllWithTag(tags::kNpc)) {
        if (auto* anim = npc->getComponent<Animator>()) anim->setEnabled(false);
        if (auto* body = npc->getComponent<Body>()) body->kinematic = true;
        for (std::string_view part : children::kPedestrianParts)
            if (GameObject* child = npc->findChild(part)) child->setActive(false);
        pedestrians.emplace_back(npc);
    }
}

void GameManager::CrowdPanic()
{
    // Refilled before the early return: a new scare during a panic lengthens the running countdown
    // without starting a second one or drawing again for the pedestrians.
    panicCooldownTime = defaultPanicCooldownTime;
    if (crowdPanicking) return;
    crowdPanicking = true;
    if (GameObject* sound = crowdPanicSound.get()) {
        sound->setActive(true);
        // The last countdown tick leaves the volume at 0, so it has to be raised again here.
        if (auto* source = sound->getComponent<AudioSource>()) source->volume = 1;
    }
    for (const auto& ref : pedestrians) {
        GameObject* p = ref.get();
        if (!p) continue;
        auto* npc = p->getComponent<NPCScript2>();
        if (!npc || npc->isDead) continue;
        auto* anim = p->getComponent<Animator>();
        // One draw per living pedestrian picks kPanic or kDuck; only the ducking branch makes the
        // body kinematic.
        if (app().random().range(0, 2) == 1) {
            if (anim) anim->setBool(anim::kPanic, true);
        } else {
            if (auto* body = p->getComponent<Body>()) body->kinematic = true;
            if (anim) anim->setBool(anim::kDuck, true);
        }
    }
    startRoutine(routines::kCrowdPanicCountdown);
}

Routine GameManager::CrowdPanicCountdown()
{
    co_await seconds(routines::kCrowdPanicCountdownPeriod);
    // One run of the routine is one tick. With a default of 10 the first tick leaves 9 and volume
    // 0.9, and the tenth leaves 0, silences the sound and resets the crowd. The casts matter,
    // since 9 / 10 in int would be 0.
    --panicCooldownTime;
    if (GameObject* sound = crowdPanicSound.get())
        if (auto* source = sound->getComponent<AudioSource>())
            source->volume = defaultPanicCooldownTime > 0
                                 ? static_cast<float>(panicCooldownTime) / static_cast<float>(defaultPanicCooldownTime)
                                 : 0.0f;
    if (panicCooldownTime > 0) startRoutine(routines::kCrowdPanicCountdown);
    else ResetCrowdPanic();
}

void GameManager::ResetCrowdPanic()
{
    crowdPanicking = false;
    panicCooldownTime = defaultPanicCooldownTime;
    if (GameObject* sound = crowdPanicSound.get()) sound->setActive(false);
    for (const auto& ref : pedestrians) {
        GameObject* p = ref.get();
        if (!p) continue;
        auto* npc = p->getComponent<NPCScript2>();
        if (!npc || npc->isDead) continue;
        if (auto* body = p->getComponent<Body>()) body->kinematic = false;
        if (auto* anim = p->getComponent<Animator>()) {
            // Both are cleared because the draw made for a pedestrian isn't stored.
            anim->setBool(anim::kDuck, false);
            anim->setBool(anim::kPanic, false);
        }
    }
}

void GameManager::AlertEnemies()
{
    // Nothing in this class clears the flag, so a second call can't overwrite the speed or target
    // of an enemy already alerted.
    if (enemiesAlerted) return;
    enemiesAlerted = true;
    for (const auto& ref : enemiesToAlert) {
        GameObject* enemy = ref.get();
        if (!enemy) continue;
        if (auto* follower = enemy->getComponent<NavFollower>()) follower->target = player;
        if (auto* ai = enemy->getComponent<EnemyAI>()) ai->playerDetected = true;
        if (auto* agent = enemy->getComponent<NavAgent>()) agent->speed = kAlertedEnemySpeed;
        if (auto* anim = enemy->getComponent<Animator>()) anim->setBool(anim::kStartingAction, false);
    }
}

void GameManager::DisableAudio()
{
    for (const auto& ref : audioToDisable)
        if (AudioSource* source = ref.get()) source->volume = 0;
}

Routine GameManager::DisableAllAudio()
{
    // Leaves audioToDisable alone: what goes off after the delay is the object carrying the main
    // camera tag, whereas start finds its camera by object name.
    co_await seconds(kDisableAllAudioDelay);
    if (GameObject* cam = app().findWithTag(tags::kMainCamera)) cam->setActive(false);
}

} // namespace dt
