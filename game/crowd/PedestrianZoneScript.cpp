/*
 * Switches pedestrians between awake and asleep as their colliders cross the zone's trigger. Both
 * callbacks go through setAwake, and the zone keeps no state of its own.
 */
#include "game/crowd/PedestrianZoneScript.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Names.h"
#include "game/core/Tags.h"

namespace dt {

void PedestrianZoneScript::describe(TypeBuilder<PedestrianZoneScript>& t)
{
    t.summary("A pedestrian zone: an \"NPC\" collider entering its trigger wakes that pedestrian (animator on, body "
              "not kinematic, its look parts shown); one leaving puts it to sleep again, with no count of "
              "overlapping zones.");
}

void PedestrianZoneScript::setAwake(GameObject& pedestrian, bool awake)
{
    if (auto* a = pedestrian.getComponent<Animator>()) a->setEnabled(awake);
    // Kinematic is the inverse of awake: a sleeping pedestrian is not moved by forces or gravity.
    if (auto* body = pedestrian.getComponent<Body>()) body->kinematic = !awake;
    // Looks differ, so part names without a matching child are skipped.
    for (std::string_view part : children::kPedestrianParts)
        if (GameObject* child = pedestrian.findChild(part)) child->setActive(awake);
}

void PedestrianZoneScript::onTriggerEnter(Collider& other)
{
    if (other.gameObject().compareTag(tags::kNpc)) setAwake(other.gameObject(), true);
}

void PedestrianZoneScript::onTriggerExit(Collider& other)
{
    // The tag is read at the moment of leaving. A captive that died inside was retagged by
    // NPCScript, so it is no longer put to sleep.
    if (other.gameObject().compareTag(tags::kNpc)) setAwake(other.gameObject(), false);
}

} // namespace dt
