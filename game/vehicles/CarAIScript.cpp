#include "game/vehicles/CarAIScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Names.h"
#include "game/core/Tags.h"
#include "platform/TrafficDriver.h"

#include <utility>

namespace dt {

void CarAIScript::describe(TypeBuilder<CarAIScript>& t)
{
    t.summary("A traffic car's rules beside its AI driver: the player in playerDetectZone stops the car (driver "
              "off, drag up 0.1 a physics step to 100) and makes it honk every 3 to 5 s; CarStolen ends the traffic "
              "behaviour, spawns the occupants at their points and silences the driver's sounds.");
    t.field("carAIState", &CarAIScript::carAIState);
    t.field("carHorn", &CarAIScript::carHorn);
    t.field("rb", &CarAIScript::rb);
    t.field("saic", &CarAIScript::saic);
    t.field("playerDetectZone", &CarAIScript::playerDetectZone);
    t.field("NPC", &CarAIScript::NPC);
    t.field("NPCSpawnPoint", &CarAIScript::NPCSpawnPoint);
    t.field("playingHorn", &CarAIScript::playingHorn);
    t.op("CarStolen", &CarAIScript::CarStolen);
    t.routine("PlayingHornReset", &CarAIScript::PlayingHornReset);
}

namespace {

// Sits on the detection volume's object and hands its contacts to the car. The car's own object
// hears the contacts of every trigger the car carries (its doors too) without being told which.
class DetectZoneRelay : public Component {
public:
    explicit DetectZoneRelay(CarAIScript& car) : car_(&car) {}
    CarAIScript* car() const { return car_.get(); }

    void onTriggerEnter(Collider& other) override
    {
        if (CarAIScript* c = car_.get()) c->zoneEnter(other);
    }
    void onTriggerStay(Collider& other) override
    {
        if (CarAIScript* c = car_.get()) c->zoneStay(other);
    }
    void onTriggerExit(Collider& other) override
    {
        if (CarAIScript* c = car_.get()) c->zoneExit(other);
    }

private:
    Ref<CarAIScript> car_;
};

} // namespace

void CarAIScript::takeParts()
{
    if (!rb) rb = gameObject().getComponent<Body>();
    if (!saic) saic = gameObject().getComponent<TrafficDriver>();
    if (GameObject* zone = playerDetectZone.get()) {
        for (auto* relay : zone->getComponents<DetectZoneRelay>())
            if (relay->car() == this) return;
        zone->addComponent<DetectZoneRelay>(*this);
    }
}

void CarAIScript::start()
{
    takeParts();
}

bool CarAIScript::isPlayer(const Collider& other) const
{
    return carAIState == CarAIState::Traffic && other.gameObject().compareTag(tags::kPlayer);
}

void CarAIScript::block()
{
    blocked_ = true;
    if (TrafficDriver* driver = saic.get()) driver->setEnabled(false);
}

void CarAIScript::release()
{
    blocked_ = false;
    if (TrafficDriver* driver = saic.get()) driver->setEnabled(true);
    if (GameObject* horn = carHorn.get()) horn->setActive(false);
}

void CarAIScript::zoneEnter(const Collider& other)
{
    if (!isPlayer(other)) return;
    block();
}

void CarAIScript::zoneStay(const Collider& other)
{
    if (!isPlayer(other)) return;
    // One of two player colliders leaving hands the car back; the one still inside takes it again.
    if (!blocked_) block();
    // Two player colliders in the volume give two stays a step; the drag grows once.
    // A physics step is told apart by its frame and what is left of the frame's time to step.
    const std::pair<std::uint64_t, double> step{app().time().frame(), app().time().fixedAccumulator()};
    if (hasStayed_ && step == lastStay_) return;
    hasStayed_ = true;
    lastStay_ = step;
    if (!playingHorn) {
        playingHorn = true;
        if (GameObject* horn = carHorn.get()) {
            horn->setActive(false);
            horn->setActive(true);
        }
        startRoutine(std::string("PlayingHornReset"), PlayingHornReset());
    }
    if (Body* body = rb.get(); body && body->drag < kBlockedDragCap) body->drag += kBlockedDragStep;
}

void CarAIScript::zoneExit(const Collider& other)
{
    if (!isPlayer(other) || !blocked_) return;
    release();
}

Routine CarAIScript::PlayingHornReset()
{
    co_await seconds(app().random().range(kHornResetMin, kHornResetMax + 1));
    playingHorn = false;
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
