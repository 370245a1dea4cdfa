#include "platform/Ragdoll.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"

namespace dt {

void Ragdoll::describe(TypeBuilder<Ragdoll>& t)
{
    t.summary("The ragdoll switcher: ragdolled true turns the character's animator off and makes the bodies of its "
              "parts (below its object, each with a solid collider on its own object) dynamic from their current pose; "
              "false makes them kinematic and turns the animator back on.");
    t.property("ragdolled", &Ragdoll::ragdolled, &Ragdoll::setRagdolled);
    t.op("SetRagdolled", &Ragdoll::SetRagdolled);
}

void Ragdoll::setRagdolled(bool on)
{
    ragdolled_ = on;
    if (started()) apply();
}

void Ragdoll::start() { apply(); }

void Ragdoll::apply()
{
    GameObject& root = gameObject();
    if (auto* animator = root.getComponent<Animator>()) animator->setEnabled(!ragdolled_);
    // The root's own body (the character's capsule) is not a part, nor is a body with no solid
    // collider (a limb's hit volume): it stays kinematic and rides with the part above it.
    auto solid = [](const Body& part) {
        for (const Collider* c : part.gameObject().getComponents<Collider>())
            if (!c->isTrigger && c->attachedBody() == &part) return true;
        return false;
    };
    for (GameObject* child : root.transform().children())
        for (Body* part : child->getComponentsInChildren<Body>(true)) {
            if (!solid(*part)) continue;
            part->kinematic = !ragdolled_;
            // A kinematic part's velocity is how far the animation last moved it; carried over, a
            // pose snapped in one step would throw the limb. The parts fall from rest.
            part->velocity = Vec3(0.0f);
            part->angularVelocity = Vec3(0.0f);
        }
}

} // namespace dt
