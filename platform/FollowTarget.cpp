/*
 * Copies the target's position plus the offset onto its own object, with no easing and no state,
 * so the object jumps along when the target is teleported.
 */
#include "platform/FollowTarget.h"

#include "engine/GameObject.h"

namespace dt {

void FollowTarget::describe(TypeBuilder<FollowTarget>& t)
{
    t.summary("The follow-target utility: every frame keeps its object at target's position plus offset (world "
              "axes), leaving its rotation alone; without a target it stays put.");
    t.field("target", &FollowTarget::target);
    t.field("offset", &FollowTarget::offset);
}

void FollowTarget::lateUpdate()
{
    if (GameObject* t = target.get()) transform().setPosition(t->transform().position() + offset);
}

} // namespace dt
