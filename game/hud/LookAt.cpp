#include "game/hud/LookAt.h"

#include "engine/GameObject.h"

namespace dt {

void LookAt::describe(TypeBuilder<LookAt>& t)
{
    t.summary("The 3D waypoint arrow: walks its route of targets with IncrementTarget, hiding on an empty entry and "
              "past the last one (disableIfTargetsEnded), shown again on a target when useArrow.");
    describeArrow(t);
}

void LookAt2D::describe(TypeBuilder<LookAt2D>& t)
{
    t.summary("The flat waypoint arrow: the route and IncrementTarget of LookAt, with useArrow on by default.");
    describeArrow(t);
}

void WaypointArrow::start()
{
    if (!targets.empty()) currentTarget = targets.front();
}

void WaypointArrow::IncrementTarget()
{
    const int last = static_cast<int>(targets.size()) - 1;
    // A number below the route (a scene error refused at load) moves nothing.
    if (currentTargetNumber < 0) return;
    if (currentTargetNumber < last) {
        ++currentTargetNumber;
        const Ref<GameObject>& next = targets[static_cast<std::size_t>(currentTargetNumber)];
        if (!next) gameObject().setActive(false);
        else if (useArrow) gameObject().setActive(true);
        currentTarget = next;
    } else if (currentTargetNumber == last && disableIfTargetsEnded) {
        gameObject().setActive(false);
    }
}

} // namespace dt
