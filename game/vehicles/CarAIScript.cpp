#include "game/vehicles/CarAIScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Names.h"
#include "platform/TrafficDriver.h"

namespace dt {

void CarAIScript::describe(TypeBuilder<CarAIScript>& t)
{
    t.summary("A traffic car's rules beside its AI driver; CarStolen ends the traffic behaviour, spawns the "
              "occupants at their points and silences the driver's sounds.");
    t.field("carAIState", &CarAIScript::carAIState);
    t.field("carHorn", &CarAIScript::carHorn);
    t.field("rb", &CarAIScript::rb);
    t.field("saic", &CarAIScript::saic);
    t.field("playerDetectZone", &CarAIScript::playerDetectZone);
    t.field("NPC", &CarAIScript::NPC);
    t.field("NPCSpawnPoint", &CarAIScript::NPCSpawnPoint);
    t.field("playingHorn", &CarAIScript::playingHorn);
    t.op("CarStolen", &CarAIScript::CarStolen);
}

void CarAIScript::takeParts()
{
    if (!rb) rb = gameObject().getComponent<Body>();
    if (!saic) saic = gameObject().getComponent<TrafficDriver>();
}

void CarAIScript::start()
{
    takeParts();
}

void CarAIScript::CarStolen()
{
    takeParts();   // a car stolen before its first frame
    carAIState = CarAIState::None;
    if (TrafficDriver* driver = saic.get()) driver->setEnabled(false);
    if (Body* body = rb.get()) body->drag = 0;
    if (GameObject* zone = playerDetectZone.get()) zone->setActive(false);
    if (GameObject* horn = carHorn.get()) horn->setActive(false);
    if (!NPC.empty()) {
        for (const auto& point : NPCSpawnPoint) {
            GameObject* p = point.get();
            if (!p) continue;
            const int pick = app().random().range(0, static_cast<int>(NPC.size()));
            if (const TemplateRef& t = NPC[static_cast<std::size_t>(pick)])
                app().instantiate(*t, p->transform().position(), Quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
    }
    for (std::string_view name : {children::kEngineSound, children::kSkidSound})
        if (GameObject* child = gameObject().findChild(name)) child->setActive(false);
}

} // namespace dt
