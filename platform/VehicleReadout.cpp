/*
 * Writes a vehicle's speed or height into a text element each frame, after the regular updates.
 * readingOf fetches the number and returns nothing when it cannot be had, in which case lateUpdate
 * keeps the last text.
 */
#include "platform/VehicleReadout.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsComponents.h"

#include <cmath>
#include <optional>

namespace dt {

void VehicleReadout::describe(TypeBuilder<VehicleReadout>& t)
{
    t.summary("A HUD gauge on a Text: every frame writes prefix, vehicle's speed (m/s, from its Body) or height "
              "(its world y, in metres) to the nearest whole number, and suffix. Without a vehicle (or a body, for "
              "the speed) the text stays as it is.");
    t.field("vehicle", &VehicleReadout::vehicle);
    t.field("reading", &VehicleReadout::reading);
    t.field("prefix", &VehicleReadout::prefix);
    t.field("suffix", &VehicleReadout::suffix);
}

namespace {

std::optional<float> readingOf(const GameObject& vehicle, VehicleReading reading)
{
    switch (reading) {
    case VehicleReading::Speed:
        // The length of the whole velocity, so climbing and falling count and reversing still
        // reads as positive.
        if (const Body* body = vehicle.getComponent<Body>()) return glm::length(body->velocity);
        return std::nullopt;
    case VehicleReading::Height: return vehicle.transform().position().y;
    }
    return std::nullopt;
}

} // namespace

void VehicleReadout::lateUpdate()
{
    GameObject* v = vehicle.get();
    Text* text = gameObject().getComponent<Text>();
    if (!v || !text) return;
    const std::optional<float> value = readingOf(*v, reading);
    // Rounding NaN or infinity to an integer has no defined result, so such a value is not shown.
    if (!value || !std::isfinite(*value)) return;
    // Halves round away from zero: 12.5 shows as 13.
    text->text = prefix + std::to_string(std::lround(*value)) + suffix;
}

} // namespace dt
