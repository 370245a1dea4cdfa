/*
 * Moves a guided route on by one step when a trigger volume is entered. The tag test comes first,
 * then the one-shot flag; after that the next waypoint is switched on, the arrows are advanced
 * through the game manager and the volume's own object is switched off. An empty reference skips
 * its own step and leaves the others to run.
 */
#include "game/hud/ArrowWaypointScript.h"

#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Tags.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"

namespace dt {

void ArrowWaypointScript::describe(TypeBuilder<ArrowWaypointScript>& t)
{
    t.summary("A waypoint volume: the first \"Player\" or \"PlayerCar\" to enter it activates nextWaypoint, "
              "advances the game manager's arrow and arrow2D and hides the waypoint.");
    t.field("gameManager", &ArrowWaypointScript::gameManager);
    t.field("nextWaypoint", &ArrowWaypointScript::nextWaypoint);
    t.field("arrowUpdated", &ArrowWaypointScript::arrowUpdated);
}

void ArrowWaypointScript::onTriggerEnter(Collider& other)
{
    const GameObject& who = other.gameObject();
    if (!who.compareTag(tags::kPlayer) && !who.compareTag(tags::kPlayerCar)) return;
    // The player and the car can arrive in the same step; the route moves on once.
    if (arrowUpdated) return;
    arrowUpdated = true;
    if (GameObject* next = nextWaypoint.get()) next->setActive(true);
    if (GameManager* gm = gameManager.get()) {
        // The two arrows keep separate route positions, so both are advanced to stay on the same
        // entry.
        if (LookAt* arrow = gm->arrow.get()) arrow->IncrementTarget();
        if (LookAt2D* arrow2D = gm->arrow2D.get()) arrow2D->IncrementTarget();
    }
    gameObject().setActive(false);
}

} // namespace dt
