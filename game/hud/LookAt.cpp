/*
 * Walks an arrow along a list of targets and turns it to face the current one. currentTargetNumber
 * is the place in the list and currentTarget is what update faces; SetCurrentTarget changes only
 * the latter. Moving the arrow by any of these calls sets pointed_, which stops start from going
 * back to the first entry.
 */
#include "game/hud/LookAt.h"

#include "engine/GameObject.h"

namespace dt {

void LookAt::describe(TypeBuilder<LookAt>& t)
{
    t.summary("The 3D waypoint arrow: faces currentTarget every frame and walks its route of targets with "
              "IncrementTarget, hiding on an empty entry and past the last one (disableIfTargetsEnded), shown again on "
              "a target when useArrow; DecrementTarget, SetCurrentTarget and SetCurrentTargetNumber move it by hand.");
    describeArrow(t);
}

void LookAt2D::describe(TypeBuilder<LookAt2D>& t)
{
    t.summary("The flat waypoint arrow: the route and operations of LookAt, turning only about the vertical axis "
              "and with useArrow on by default.");
    describeArrow(t);
}

Vec3 LookAt2D::aimPoint(const Vec3& target) const
{
    // An arrow at height 2 with a target at (5, 9, 7) looks at (5, 2, 7), so it does not tilt.
    return Vec3(target.x, transform().position().y, target.z);
}

void WaypointArrow::start()
{
    // With an empty route, a currentTarget set in the scene stays.
    if (!pointed_ && !targets.empty()) currentTarget = targets.front();
}

void WaypointArrow::IncrementTarget()
{
    // Signed on purpose of the comparisons below: an empty route gives -1, and a number of 0 then
    // matches neither branch.
    const int last = static_cast<int>(targets.size()) - 1;
    // A number below the route (a scene error refused at load) moves nothing.
    if (currentTargetNumber < 0) return;
    if (currentTargetNumber < last) {
        ++currentTargetNumber;
        const Ref<GameObject>& next = targets[static_cast<std::size_t>(currentTargetNumber)];
        // An empty entry still counts as a step. In a route of three with the middle one empty,
        // the first call hides the arrow and the second shows it again if useArrow is set.
        if (!next) gameObject().setActive(false);
        else if (useArrow) gameObject().setActive(true);
        currentTarget = next;
        pointed_ = true;
    } else if (currentTargetNumber == last && disableIfTargetsEnded) {
        gameObject().setActive(false);
    }
}

void WaypointArrow::DecrementTarget()
{
    // The number may equal the size because it is lowered before it is used as an index: 3 in a
    // route of three leads to entry 2.
    if (currentTargetNumber < 1 || currentTargetNumber > static_cast<int>(targets.size())) return;
    --currentTargetNumber;
    currentTarget = targets[static_cast<std::size_t>(currentTargetNumber)];
    pointed_ = true;
}

void WaypointArrow::SetCurrentTarget(GameObject* target)
{
    currentTarget = target;
    pointed_ = true;
}

void WaypointArrow::SetCurrentTargetNumber(int n)
{
    if (n < 0 || n >= static_cast<int>(targets.size())) return;
    currentTargetNumber = n;
    currentTarget = targets[static_cast<std::size_t>(n)];
    pointed_ = true;
}

void WaypointArrow::update()
{
    // Frame hooks only reach an active arrow, so a hidden one keeps its last heading.
    if (GameObject* target = currentTarget.get()) transform().lookAt(aimPoint(target->transform().position()));
}

} // namespace dt
