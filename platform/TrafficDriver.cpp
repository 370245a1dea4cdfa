#include "platform/TrafficDriver.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Names.h"

namespace dt {

void TrafficDriver::describe(TypeBuilder<TrafficDriver>& t)
{
    t.summary("The traffic-car AI driver: while enabled, sets the car body's drag to its own each physics step; "
              "creates the \"engineSound\" and \"skidSound\" children with audio sources at start.");
    t.field("drag", &TrafficDriver::drag);
}

void TrafficDriver::start()
{
    for (std::string_view name : {children::kEngineSound, children::kSkidSound}) {
        if (gameObject().findChild(name)) continue;
        GameObject* child = app().createObject(std::string(name), &gameObject());
        child->addComponent<AudioSource>();
    }
}

void TrafficDriver::fixedUpdate()
{
    if (Body* body = gameObject().getComponent<Body>()) body->drag = drag;
}

} // namespace dt
