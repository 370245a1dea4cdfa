/*
 * Walks an agent round a list of waypoints by comparing distances in each physics step. An arrival
 * moves currentWaypoint on and gives the follower its next target, while the agent supplies the
 * distances and takes the speed. triggerHit is the latch between fixedUpdate, which sets it, and
 * the ResetTriggerHit routine, which clears it after the block time.
 */
#include "game/enemies/RunCirclesNavMesh.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/nav/NavComponents.h"
#include "game/core/AnimParams.h"
#include "game/enemies/EnemyAI.h"

#include <cmath>
#include <string>
#include <utility>

namespace dt {

static_assert(RunCirclesNavMesh::kTypeName == EnemyAI::kWaypointWalker, "EnemyAI switches the walker on by this name");

namespace {

std::vector<std::pair<std::string, std::string>> validateWalker(const RunCirclesNavMesh& w)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (w.waypoint.empty()) out.emplace_back("waypoint", "needs at least one waypoint");
    // The isfinite test is what turns away positive infinity, which would pass the comparison with
    // 0.
    if (!(std::isfinite(w.speed) && w.speed >= 0)) out.emplace_back("speed", "must be a speed in m/s, 0 or more");
    return out;
}

} // namespace

void RunCirclesNavMesh::describe(TypeBuilder<RunCirclesNavMesh>& t)
{
    t.summary("The waypoint walker: when enabled (and at its first frame) starts over at waypoint 0 with the agent at "
              "speed; each physics step clears \"StartingAction\" and, once the agent is within its stopping "
              "distance, counts the arrival (at most one per 2 s) and sends the follower to the next waypoint of the "
              "loop.");
    t.field("speed", &RunCirclesNavMesh::speed);
    t.field("waypoint", &RunCirclesNavMesh::waypoint);
    t.field("previousWaypoint", &RunCirclesNavMesh::previousWaypoint);
    t.field("currentWaypoint", &RunCirclesNavMesh::currentWaypoint);
    t.field("triggerHit", &RunCirclesNavMesh::triggerHit);
    t.field("nma", &RunCirclesNavMesh::nma);
    t.field("aicc", &RunCirclesNavMesh::aicc);
    t.routine(std::string(kResetTriggerHit), &RunCirclesNavMesh::ResetTriggerHit);
    t.validate(&validateWalker);
}

void RunCirclesNavMesh::restart()
{
    previousWaypoint = 0;
    currentWaypoint = 0;
    // The agent and the follower are the scene's to name; without them these steps are skipped.
    if (NavAgent* agent = nma.get()) agent->speed = speed;
    if (NavFollower* follower = aicc.get(); follower && !waypoint.empty()) follower->SetTarget(waypoint.front().get());
}

void RunCirclesNavMesh::onEnable() { restart(); }
void RunCirclesNavMesh::start() { restart(); }

void RunCirclesNavMesh::fixedUpdate()
{
    // Comes before the early returns, so the flag is cleared even with no agent or an empty list.
    if (auto* a = gameObject().getComponent<Animator>()) a->setBool(anim::kStartingAction, false);
    NavAgent* agent = nma.get();
    if (!agent || waypoint.empty()) return;
    // The agent can stay within its stopping distance for several steps after an arrival; without
    // triggerHit each of them would skip on another waypoint.
    if (agent->remainingDistance() > agent->stoppingDistance || triggerHit) return;
    triggerHit = true;
    const int last = static_cast<int>(waypoint.size()) - 1;
    // With four waypoints last is 3: the index goes 0, 1, 2, 3, then the else branch records 3 as
    // previous and returns to 0. An index outside the list, such as -1 or 7, also lands on 0.
    if (currentWaypoint >= 0 && currentWaypoint < last) {
        previousWaypoint = currentWaypoint;
        ++currentWaypoint;
    } else {
        previousWaypoint = last;
        currentWaypoint = 0;
    }
    if (NavFollower* follower = aicc.get()) follower->SetTarget(waypoint[static_cast<std::size_t>(currentWaypoint)].get());
    // Passes only the name, so the routine registered in describe must keep the same one.
    startRoutine(kResetTriggerHit);
}

Routine RunCirclesNavMesh::ResetTriggerHit()
{
    co_await seconds(kArrivalBlock);
    triggerHit = false;
}

} // namespace dt
