/*
 * Reacts to a trigger zone by changing the speed, health and route of the listed officers, at once
 * when the player enters and after a delay when the player leaves. Both paths go through
 * forEachUnaware(), which reads playerDetected at the moment it runs, so an officer that notices
 * the player during the delay is left alone. A missing agent, follower or HealthManager skips just
 * the step that needs it.
 */
#include "game/enemies/stop_police.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/Names.h"
#include "game/core/Tags.h"
#include "game/enemies/EnemyAI.h"
#include "game/enemies/RunCirclesNavMesh.h"
#include "game/player/HealthManager.h"

#include <functional>
#include <string>

namespace dt {

namespace {

// Each officer of the list that has not noticed the player, with its walker (null without one).
void forEachUnaware(const std::vector<Ref<GameObject>>& police,
                    const std::function<void(GameObject&, RunCirclesNavMesh*)>& fn)
{
    for (const Ref<GameObject>& ref : police) {
        GameObject* officer = ref.get();
        if (!officer) continue;
        auto* ai = officer->getComponent<EnemyAI>();
        // An officer without an EnemyAI is passed over as well, since nothing tells whether it has
        // noticed the player.
        if (!ai || ai->playerDetected) continue;
        fn(*officer, officer->getComponent<RunCirclesNavMesh>());
    }
}

// The walker's waypoint at `index`, or null when it has none there.
GameObject* waypointAt(const RunCirclesNavMesh* walker, std::size_t index)
{
    if (!walker || index >= walker->waypoint.size()) return nullptr;
    return walker->waypoint[index].get();
}

// A missing waypoint leaves the follower's target as it was.
void aimAt(GameObject& officer, GameObject* waypoint)
{
    if (!waypoint) return;
    if (auto* follower = officer.getComponent<NavFollower>()) follower->SetTarget(waypoint);
}

void setSpeed(GameObject& officer, float speed)
{
    if (auto* agent = officer.getComponent<NavAgent>()) agent->speed = speed;
}

void setHealth(GameObject& officer, int health)
{
    // Overwrites the current health, so damage taken earlier does not carry over.
    if (auto* hm = officer.getComponent<HealthManager>()) hm->health = health;
}

} // namespace

void stop_police::describe(TypeBuilder<stop_police>& t)
{
    t.summary("A police stop zone. The player (\"Player\") entering: switches on the scale tween of \"Image (1)\"; "
              "each unaware officer of policestop walks to its first waypoint at 1 m/s with its walker off and "
              "health policehealtstay; active is shown. Anything leaving switches the tween off; the player "
              "leaving hides active and starts policeactive, which 2 s later gives each still unaware officer "
              "\"Talking\" false, health policehealthintrigger, its second waypoint (sendback) or a restarted "
              "patrol, and speed 0.5 m/s.");
    t.field("policestop", &stop_police::policestop);
    t.field("active", &stop_police::active);
    t.field("policehealthintrigger", &stop_police::policehealthintrigger);
    t.field("policehealtstay", &stop_police::policehealtstay);
    t.field("sendback", &stop_police::sendback);
    t.routine(std::string(kPoliceActive), &stop_police::policeactive);
}

void stop_police::setWarningPulse(bool on)
{
    if (GameObject* image = app().find(names::kImage1))
        if (Component* tween = image->getComponent(kWarningTween)) tween->setEnabled(on);
}

void stop_police::showActive(bool on)
{
    for (const Ref<GameObject>& o : active)
        if (GameObject* obj = o.get()) obj->setActive(on);
}

void stop_police::onTriggerEnter(Collider& other)
{
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    setWarningPulse(true);
    forEachUnaware(policestop, [this](GameObject& officer, RunCirclesNavMesh* walker) {
        // Without a walker or a first waypoint the officer keeps its old target but still gets the
        // new speed and health.
        aimAt(officer, waypointAt(walker, 0));
        setSpeed(officer, kHaltedSpeed);
        // Left on, the walker would send the officer to its next waypoint after the arrival.
        if (walker) walker->setEnabled(false);
        setHealth(officer, policehealtstay);
    });
    showActive(true);
}

void stop_police::onTriggerExit(Collider& other)
{
    // Comes before the tag test, so any collider leaving ends the pulse, while the rest is for the
    // player alone.
    setWarningPulse(false);
    if (!other.gameObject().compareTag(tags::kPlayer)) return;
    startRoutine(kPoliceActive);
    showActive(false);
}

Routine stop_police::policeactive()
{
    co_await seconds(kResumeDelay);
    forEachUnaware(policestop, [this](GameObject& officer, RunCirclesNavMesh* walker) {
        if (auto* a = officer.getComponent<Animator>()) a->setBool(anim::kTalking, false);
        setHealth(officer, policehealthintrigger);
        // With sendback the walker is not switched back on, so the officer heads for waypoint 1
        // and gets no further target from it. Otherwise enabling the walker restarts its loop at
        // waypoint 0.
        if (sendback) {
            aimAt(officer, waypointAt(walker, 1));
        } else if (walker) {
            walker->setEnabled(true);
        }
        // Set after the walker is enabled, because its onEnable() writes the walker's own speed to
        // the agent; in the other order that speed could replace kPatrolSpeed.
        setSpeed(officer, kPatrolSpeed);
    });
}

} // namespace dt
