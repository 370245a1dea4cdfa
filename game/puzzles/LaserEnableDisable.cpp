/*
 * Runs the blink as a routine that renews itself: start launches Blink, and each pass ends by
 * starting the next. The first wait comes before any switching, so the beam keeps its initial
 * state for onTime seconds.
 */
#include "game/puzzles/LaserEnableDisable.h"

#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/physics/PhysicsComponents.h"

#include <utility>
#include <vector>

namespace dt {

void LaserEnableDisable::describe(TypeBuilder<LaserEnableDisable>& t)
{
    t.summary("Blinks its object's BoxCollider and Renderer from its first frame: on for onTime, off for offTime "
              "(scaled time), each cycle a new Blink routine.");
    t.field("onTime", &LaserEnableDisable::onTime);
    t.field("offTime", &LaserEnableDisable::offTime);
    t.routine(std::string(kBlink), &LaserEnableDisable::Blink);
    t.validate([](const LaserEnableDisable& c) {
        std::vector<std::pair<std::string, std::string>> problems;
        // The negated comparison also reports NaN, which a plain onTime < 0 would let through.
        if (!(c.onTime >= 0)) problems.emplace_back("onTime", "must be 0 or more seconds");
        if (!(c.offTime >= 0)) problems.emplace_back("offTime", "must be 0 or more seconds");
        return problems;
    });
}

void LaserEnableDisable::start() { startRoutine(kBlink); }

void LaserEnableDisable::setBeam(bool on)
{
    // Collider and renderer are looked up separately, so an object with just one of them still
    // blinks that one.
    if (auto* box = gameObject().getComponent<BoxCollider>()) box->setEnabled(on);
    if (auto* mesh = gameObject().getComponent<Renderer>()) mesh->setEnabled(on);
}

Routine LaserEnableDisable::Blink()
{
    co_await seconds(onTime);
    setBeam(false);
    co_await seconds(offTime);
    setBeam(true);
    startRoutine(kBlink);
}

} // namespace dt
