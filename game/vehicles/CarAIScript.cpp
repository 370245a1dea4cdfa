#include "game/vehicles/CarAIScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Names.h"
#include "game/core/Tags.h"
#include "platform/TrafficDriver.h"

#include <algorithm>
#include <cmath>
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

void CarAIScript::takeParts()
{
    if (!rb) rb = gameObject().getComponent<Body>();
    if (!saic) saic = gameObject().getComponent<TrafficDriver>();
}

void CarAIScript::start()
{
    takeParts();
}

bool CarAIScript::isPlayer(const Collider& other) const
{
    // Only the player's body counts, not the car's own shell brushing a trigger of the player's.
    if (carAIState != CarAIState::Traffic || other.isTrigger) return false;
    const GameObject* zone = playerDetectZone.get();
    return zone && zone->activeInHierarchy() && other.gameObject().compareTag(tags::kPlayer);
}

namespace {

// How far a collider reaches from its centre, at most.
float reachOf(const Collider& c)
{
    const Vec3 s = c.transform().lossyScale();
    const float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) return glm::length(box->size * 0.5f) * scale;
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return sphere->radius * scale;
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c))
        return std::max(capsule->radius, capsule->height * 0.5f) * scale;
    return 0.0f;
}

} // namespace

bool CarAIScript::inDetectZone(const Collider& other, bool withReach) const
{
    // The car hears the contacts of every trigger it carries (its doors too), without being told
    // which; the player counts only where the detection volume can touch it.
    const GameObject* zone = playerDetectZone.get();
    const BoxCollider* box = zone ? zone->getComponent<BoxCollider>() : nullptr;
    if (!box) return true;
    const Vec3 centre = other.transform().transformPoint(other.center);
    const Vec3 local = zone->transform().inverseTransformPoint(centre) - box->center;
    const Vec3 s = zone->transform().lossyScale();
    const float smallest = std::max(1e-6f, std::min({std::abs(s.x), std::abs(s.y), std::abs(s.z)}));
    const Vec3 half = box->size * 0.5f + Vec3(withReach ? reachOf(other) / smallest : 0.0f);
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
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

void CarAIScript::onTriggerEnter(Collider& other)
{
    if (!isPlayer(other)) return;
    takeParts();
    if (inDetectZone(other) && !blocked_) block();
}

void CarAIScript::onTriggerStay(Collider& other)
{
    if (!isPlayer(other)) return;
    takeParts();
    if (!inDetectZone(other)) {
        // Out of the volume but still in another trigger of the car (a door).
        if (blocked_) release();
        return;
    }
    if (!blocked_) block();
    // Touching two of the car's triggers gives two stays a step; the drag grows once.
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

void CarAIScript::onTriggerExit(Collider& other)
{
    if (!isPlayer(other) || !blocked_) return;
    takeParts();
    // Leaving the volume itself, the player's centre is already outside it; leaving a door while
    // still at the volume's edge releases too, and the next step's stay blocks the car again.
    if (!inDetectZone(other, false)) release();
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
